// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include <QProcess>
#include <QTemporaryDir>

#include "base/ScopedHook.h"
#include "programmer/Timing.h"
#include "tests/TestSupport.h"

TEST(Timing, BadProfilesAreRefusedAndChangeNothing)
{
    const fw::ScopedHook<SetTiming> keepTiming(CurrentTiming());
    ASSERT_EQ(ApplyTimingProfile("fast:margin=4"), "");
    for (const char* bad : {"", "Fast", "turbo", "fast:", "fast:margin=", "fast:margin=abc", "fast:margin=0.05",
                            "fast:margin=0.999", "fast:margin=0", "fast:margin=-2", "fast:margin=101",
                            "fast:margin=2x", "fast:margin=nan", "standard:margin=2", "fast:margin= 2",
                            "fast:margin=0x10", "fast:margin=1,5"}) {
        SCOPED_TRACE(bad);
        const std::string error = ApplyTimingProfile(bad);
        // The cause alone: each caller names the value and where it came from.
        const bool margin = std::string_view(bad).starts_with("fast:margin=");
        EXPECT_EQ(error, std::string(margin ? "the margin must be a number from 1 to 100; " : "not a timing profile; ") +
                             "use standard, fast or fast:margin=N (N from 1 to 100, e.g. fast:margin=3)");
        EXPECT_EQ(TimingProfileName(), "fast:margin=4");
    }
    ASSERT_EQ(ApplyTimingProfile("standard"), "");
    EXPECT_FALSE(CurrentTiming().Fast());
}

TEST(Timing, TheMarginReadsTheSameUnderADecimalCommaLocale)
{
    // The GUI runs under the user's locale; Italian writes 1,5. Few machines
    // have it_IT compiled, so it is built from the locale sources into a
    // temporary directory and found there through LOCPATH.
    for (const char* source : {"/usr/share/i18n/locales/it_IT", "/usr/share/i18n/charmaps/UTF-8.gz"}) {
        if (!std::filesystem::exists(source))
            GTEST_SKIP() << source << " is missing: install the locales package";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int rc = QProcess::execute("localedef", {"-i", "it_IT", "-f", "UTF-8", dir.filePath("it_IT.UTF-8")});
    if (rc == -2)
        GTEST_SKIP() << "localedef is not installed";
    ASSERT_EQ(rc, 0) << "localedef could not build it_IT.UTF-8";
    ScopedEnv locpath("LOCPATH", dir.path().toStdString());

    struct NumericLocale {
        std::string saved = std::setlocale(LC_NUMERIC, nullptr);
        ~NumericLocale() { std::setlocale(LC_NUMERIC, saved.c_str()); }
    } restore;
    ASSERT_NE(std::setlocale(LC_NUMERIC, "it_IT.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const fw::ScopedHook<SetTiming> keepTiming(CurrentTiming());
    EXPECT_EQ(ApplyTimingProfile("fast:margin=1.5"), "");
    EXPECT_EQ(TimingProfileName(), "fast:margin=1.5");
}
