// SPDX-License-Identifier: GPL-3.0-or-later
// The window's plain dialogs: the configuration word by its fuses and the
// ID words, on a document and through the window's command; the port and
// timing settings, their list of devices over a stand-in /dev and kernel,
// the probe, the settings written and the port opened now and at the next
// start, and the environment that overrides them.

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/ppdev.h>  // needs <sys/ioctl.h> for _IO
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/MainFrm.h"
#include "app/NorvikApp.h"
#include "base/Clock.h"
#include "base/ScopedHook.h"
#include "desktop/ShellRegistration.h"
#include "devices/Devices.h"
#include "devices/PortChoices.h"
#include "port/PortSyscalls.h"
#include "programmer/Timing.h"
#include "resources/Resource.h"
#include "tests/GuiTestSupport.h"
#include "tests/TestSupport.h"
#include "ui/ConfigDlg.h"
#include "ui/NorvikDoc.h"
#include "ui/PortSettingsDlg.h"
#include "ui/WindowProgrammer.h"

namespace {

const std::string kSample = SourcePath("examples/blink.hex");

template <class W>
W* Child(QDialog& dlg, const char* name)
{
    W* w = dlg.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

QPushButton* Button(QDialog& dlg, QDialogButtonBox::StandardButton which)
{
    return dlg.findChild<QDialogButtonBox*>()->button(which);
}

// Types `text` over what an edit field holds, as a user would; nothing
// deletes what it held.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Counts the updates its views would get.
struct Doc : CNorvikDoc, CDocumentObserver {
    Doc()
    {
        OnNewDocument();
        AddObserver(this);
    }
    void OnDocumentUpdate(CView*, LPARAM, CObject*) override { ++viewUpdates; }
    int viewUpdates = 0;
};

bool SameImage(const CDeviceImage& a, const CDeviceImage& b)
{
    return std::equal(std::begin(a.m_wProgram), std::end(a.m_wProgram), std::begin(b.m_wProgram)) &&
           std::equal(std::begin(a.m_wData), std::end(a.m_wData), std::begin(b.m_wData)) &&
           std::equal(std::begin(a.m_wId), std::end(a.m_wId), std::begin(b.m_wId)) && a.m_wConfig == b.m_wConfig &&
           a.m_bProgramLoaded == b.m_bProgramLoaded && a.m_bDataLoaded == b.m_bDataLoaded &&
           a.m_bConfigLoaded == b.m_bConfigLoaded && a.m_bIdLoaded == b.m_bIdLoaded;
}

} // namespace

// ------------------------------------------------- configuration and ID

// The fuses make the word with the chip's own polarity and the word typed
// sets the fuses; Cancel leaves the image as it was, to the byte.
TEST(ConfigDialog, TheFusesAndTheWordFollowEachOtherAndCancelChangesNothing)
{
    struct Row {
        SPartChoice part;
        EPart pick;  // under auto, the chip chosen in the dialog
        const char* word;
    };
    // XT, watchdog off, power-up timer on, no protection.
    for (const Row& row : {Row{{false, EPart::pic16f84a}, EPart::pic16f84a, "3FF1"},
                           Row{{true, kDefaultPart}, EPart::pic16c84, "3FF9"},
                           Row{{true, kDefaultPart}, EPart::pic16f83, "3FF1"}}) {
        SCOPED_TRACE(PartInfo(row.pick).name);
        Doc doc;
        doc.m_wConfig = 0x3FFF;  // RC, watchdog on, timer off on the F8x parts, no protection
        const CDeviceImage before = doc;
        const auto ran = OnNextDialog([&](QDialog& dlg) {
            auto* part = Child<QComboBox>(dlg, "part");
            EXPECT_EQ(part->isEnabled(), row.part.autoDetect);
            const EPart shown = row.part.autoDetect ? kDefaultPart : row.part.part;
            EXPECT_EQ(part->currentText().toStdString(), PartInfo(shown).name);
            part->setCurrentIndex(part->findText(PartInfo(row.pick).name));
            auto* raw = Child<QLineEdit>(dlg, "configWord");
            EXPECT_EQ(raw->text(), "3FFF");
            Child<QComboBox>(dlg, "oscillator")->setCurrentIndex(1);  // XT
            Child<QCheckBox>(dlg, "watchdog")->setChecked(false);
            Child<QCheckBox>(dlg, "powerUpTimer")->setChecked(true);
            EXPECT_EQ(raw->text().toStdString(), row.word);
            EXPECT_FALSE(Child<QLabel>(dlg, "protectionWarning")->isVisibleTo(&dlg));
            // The word typed: LP, all off, protected; the warning shows.
            Retype(raw, "3FE0");
            EXPECT_EQ(Child<QComboBox>(dlg, "oscillator")->currentText(), "LP");
            EXPECT_FALSE(Child<QCheckBox>(dlg, "watchdog")->isChecked());
            EXPECT_EQ(Child<QCheckBox>(dlg, "powerUpTimer")->isChecked(), row.pick != EPart::pic16c84);
            EXPECT_TRUE(Child<QCheckBox>(dlg, "codeProtection")->isChecked());
            EXPECT_TRUE(Child<QLabel>(dlg, "protectionWarning")->isVisibleTo(&dlg));
            EXPECT_EQ(Child<QLabel>(dlg, "protectionWarning")->text().toStdString(),
                      "Attenzione: un chip protetto non si puo` rileggere (la sua memoria si legge come zeri), e "
                      "togliere la protezione cancella tutto il chip.");
            Button(dlg, QDialogButtonBox::Cancel)->click();
        });
        EXPECT_FALSE(EditConfiguration(doc, row.part, nullptr));
        EXPECT_TRUE(SameImage(doc, before));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.viewUpdates, 0);
    }
}

// A bad entry says what is wrong and holds OK back; OK puts the words in
// the image, marks it changed and redraws its views.
TEST(ConfigDialog, OkPutsTheWordsInTheImageAndABadEntryHoldsItBack)
{
    Doc doc;
    ASSERT_EQ(doc.m_wConfig, 0x3FF1);
    const auto ran = OnNextDialog([&](QDialog& dlg) {
        QPushButton* ok = Button(dlg, QDialogButtonBox::Ok);
        auto* error = Child<QLabel>(dlg, "error");
        auto* id2 = Child<QLineEdit>(dlg, "id1");
        const std::string rule = " non va: scrivere da 1 a 4 cifre esadecimali, da 0000 a 3FFF (14 bit).";
        struct Entry {
            const char* text;
            std::string error;
        };
        for (const Entry& e : {Entry{"4000", "ID word 2: \"4000\"" + rule}, Entry{"12G", "ID word 2: \"12G\"" + rule},
                               Entry{"", "ID word 2: \"\"" + rule}, Entry{"1a2", ""}}) {
            Retype(id2, e.text);
            EXPECT_EQ(error->text().toStdString(), e.error) << e.text;
            EXPECT_EQ(ok->isEnabled(), e.error.empty()) << e.text;
        }
        Retype(Child<QLineEdit>(dlg, "configWord"), "10000");  // five digits: the field keeps four
        EXPECT_EQ(Child<QLineEdit>(dlg, "configWord")->text(), "1000");
        Retype(Child<QLineEdit>(dlg, "configWord"), "3FF5");
        EXPECT_TRUE(Child<QCheckBox>(dlg, "watchdog")->isChecked());
        ok->click();
    });
    EXPECT_TRUE(EditConfiguration(doc, {false, EPart::pic16f84a}, nullptr));
    EXPECT_EQ(doc.m_wConfig, 0x3FF5);
    EXPECT_EQ(doc.m_wId[1], 0x01A2);
    EXPECT_TRUE(doc.m_bConfigLoaded && doc.m_bIdLoaded);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.viewUpdates, 1);
}

// --------------------------------------------------------- the window

namespace {

// One run of the program in its own XDG home, its port from NORVIK_PORT
// (unset: from the settings file).
class WindowDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        fw::InitGui();
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            m_env.push_back(std::make_unique<ScopedEnv>(var, (m_home.path() + '/' + var).toStdString()));
        m_env.push_back(std::make_unique<ScopedEnv>("NORVIK_TIMING", std::nullopt));
    }
    void TearDown() override { Stop(); }

    BOOL Start(const std::optional<std::string>& port, std::vector<std::string> args = {})
    {
        m_port.reset();
        m_port = std::make_unique<ScopedEnv>("NORVIK_PORT", port);
        m_args = {"norvik"};
        for (auto& a : args)
            m_args.push_back(a);
        m_argv.clear();
        for (auto& a : m_args)
            m_argv.push_back(a.data());
        app = std::make_unique<CNorvikApp>();
        app->m_argc = int(m_argv.size());
        app->m_argv = m_argv.data();
        return app->InitInstance();
    }
    void Stop()
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
    }
    CMainFrame* Frame() const { return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr; }
    CNorvikDoc* Doc() const { return Frame() ? dynamic_cast<CNorvikDoc*>(Frame()->GetActiveDocument()) : nullptr; }
    std::string Title() const { return Frame()->GetWindowTitle().str(); }
    std::string Home() const { return m_home.path().toStdString(); }
    std::string SettingsFile() const { return Home() + "/XDG_CONFIG_HOME/Marwen Corporation/Norvik.conf"; }

    std::unique_ptr<CNorvikApp> app;

private:
    QTemporaryDir m_home;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    std::unique_ptr<ScopedEnv> m_port;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    fw::ScopedHook<fw::SetRefreshRunner> m_runner{[](const QString&, const QStringList&) {}};
    fw::ScopedHook<fw::SetLockKeyStateProvider> m_lockKeys{[] { return 0u; }};
    fw::ScopedHook<fw::SetVirtualClock> m_clock{fw::IsVirtualClock()};
    fw::ScopedHook<SetTiming> m_timing{CurrentTiming()};
};

} // namespace

TEST_F(WindowDialogs, TheConfigurationCommandChangesTheOpenImageAndItsTitle)
{
    ASSERT_TRUE(Start("sim:clock=virtual", {kSample}));
    EXPECT_EQ(Title(), "blink.hex - Velmora");
    const WORD before = Doc()->m_wConfig;
    const auto ran = OnNextDialog([&](QDialog& dlg) {
        EXPECT_EQ(Child<QLineEdit>(dlg, "configWord")->text().toStdString(),
                  QString::asprintf("%04X", unsigned(before)).toStdString());
        Child<QCheckBox>(dlg, "codeProtection")->setChecked(true);
        Button(dlg, QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(Frame()->ExecuteCommand(ID_IMAGE_CONFIG));
    // The 16C84, the part when none is chosen, protects with bit 4.
    EXPECT_EQ(Doc()->m_wConfig, before & ~0x0010);
    EXPECT_EQ(Title(), "*blink.hex - Velmora");
}

namespace {

// A stand-in kernel for the listing: each node's claim fails with its errno.
struct ListingKernel {
    std::map<std::string, int> claimErrno;  // by node name; absent: the claim works
    std::vector<std::string> opened;        // by fd - 100
    std::vector<std::string> log;
    static ListingKernel& Current()
    {
        static ListingKernel k;
        return k;
    }
    static std::string Name(int fd) { return Current().opened.at(size_t(fd - 100)); }
    static int Open(const char* path, int)
    {
        const std::string p = path;
        Current().opened.push_back(p.substr(p.rfind('/') + 1));
        Current().log.push_back("open " + Current().opened.back());
        return int(Current().opened.size()) + 99;
    }
    static int Ioctl(int fd, unsigned long request, void*)
    {
        const std::string name = Name(fd);
        const char* what = request == PPEXCL ? "PPEXCL" : request == PPCLAIM ? "PPCLAIM" : "PPRELEASE";
        Current().log.push_back(std::string(what) + " " + name);
        const auto e = Current().claimErrno.find(name);
        if (request == PPCLAIM && e != Current().claimErrno.end()) {
            errno = e->second;
            return -1;
        }
        return 0;
    }
    static int Close(int fd)
    {
        Current().log.push_back("close " + Name(fd));
        return 0;
    }
    static int Ioperm(unsigned long, unsigned long, int) { return -1; }
    static void Outb(unsigned char, unsigned short) {}
    static unsigned char Inb(unsigned short) { return 0; }
};

class ListedBus : public CFtdiBus {
public:
    std::vector<SFtdiAdapter> List(SFtdiStatus&) override
    {
        return {{0x0403, 0x6001, "FT232R USB UART", "A10K3Z", "1-2"}, {0x0403, 0x6014, "", "", "3-1.4"}};
    }
    std::unique_ptr<CFtdiHandle> Open(const SFtdiAdapter&, SFtdiStatus& status) override
    {
        status = {EFtdiError::other, "not in this test"};
        return nullptr;
    }
};

} // namespace

// Each parport node with what this user may do with it: the mode bits
// first, then the claim; the port held here is not claimed again. Then
// direct I/O, the adapters on the bus and the simulator; the dialog says
// each state.
TEST(PortChoices, EachPortIsListedWithItsState)
{
    QTemporaryDir dev;
    const std::string dir = dev.path().toStdString();
    const struct {
        const char* name;
        mode_t mode;
    } nodes[] = {{"parport10", 0666}, {"parport0", 0666}, {"parport1", 0000}, {"parport2", 0660},
                 {"parport3", 0666},  {"parport4", 0666}, {"lp0", 0666},      {"parportx", 0666}};
    for (const auto& n : nodes) {
        const std::string path = dir + "/" + n.name;
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(::chmod(path.c_str(), n.mode), 0);
    }
    ListingKernel& kernel = ListingKernel::Current();
    kernel = {};
    kernel.claimErrno = {{"parport10", EBUSY}, {"parport3", ENOTTY}};
    const CPortSyscallsGuard fakes{{ListingKernel::Open, ListingKernel::Ioctl, ListingKernel::Close,
                                    ListingKernel::Ioperm, ListingKernel::Outb, ListingKernel::Inb}};
    const fw::ScopedHook<SetFtdiBusFactory> bus(
        []() -> std::unique_ptr<CFtdiBus> { return std::make_unique<ListedBus>(); });

    // A user who neither owns the nodes nor is in their group.
    struct stat st{};
    ASSERT_EQ(::stat((dir + "/parport0").c_str(), &st), 0);
    const struct group* g = ::getgrgid(st.st_gid);
    ASSERT_TRUE(g);
    const std::string group = g->gr_name;
    const SPortUser stranger{st.st_uid + 1, st.st_gid + 1, {st.st_gid + 2}};
    SPortListing listing{dir, stranger, dir + "/parport4", "/tmp/chip.hex"};
    std::string ftdiError;
    const std::vector<SPortChoice> choices = ListPortChoices(listing, ftdiError);
    EXPECT_EQ(ftdiError, "");
    using S = EPortState;
    const struct {
        std::string setting;
        EPortState state;
        std::string group;
    } expected[] = {
        {dir + "/parport0", S::usable, ""},     {dir + "/parport1", S::noPermission, group},
        {dir + "/parport2", S::noPermission, group}, {dir + "/parport3", S::noPort, ""},
        {dir + "/parport4", S::inUseHere, ""},  {dir + "/parport10", S::inUse, ""},
        {"io:0x378", S::needsRoot, ""},         {"ftdi:serial=A10K3Z", S::usable, ""},
        {"ftdi:bus=3-1.4", S::usable, ""},      {"sim:chip=/tmp/chip.hex", S::usable, ""},
    };
    ASSERT_EQ(choices.size(), std::size(expected));
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(expected[i].setting);
        EXPECT_EQ(choices[i].setting, expected[i].setting);
        EXPECT_EQ(choices[i].state, expected[i].state);
        EXPECT_EQ(choices[i].group, expected[i].group);
    }
    EXPECT_EQ(choices[7].label, "FT232R USB UART A10K3Z (1-2)");
    // Every claim tried is given back; the port held and the barred ones are not opened.
    EXPECT_EQ(kernel.log, (std::vector<std::string>{"open parport0", "PPEXCL parport0", "PPCLAIM parport0",
                                                    "PPRELEASE parport0", "close parport0", "open parport3",
                                                    "PPEXCL parport3", "PPCLAIM parport3", "close parport3",
                                                    "open parport10", "PPEXCL parport10", "PPCLAIM parport10",
                                                    "close parport10"}));

    // In the node's group the mode lets the user in; root needs no group
    // and may use direct I/O.
    listing.user.groups = {st.st_gid};
    EXPECT_EQ(ListPortChoices(listing, ftdiError)[2].state, S::usable);
    listing.user = {0, 0, {}};
    const std::vector<SPortChoice> asRoot = ListPortChoices(listing, ftdiError);
    EXPECT_EQ(asRoot[1].state, S::usable);
    EXPECT_EQ(asRoot[6].state, S::usable);

    // The dialog's list says the states.
    listing.user = stranger;
    CPortSettingsDialog dlg({{}, std::nullopt, listing});
    auto* table = dlg.findChild<QTableWidget*>("ports");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 10);
    EXPECT_EQ(table->item(1, 2)->text().toStdString(),
              "nessun permesso: aggiungersi al gruppo " + group + " (sudo adduser $USER " + group + ") e rientrare");
    EXPECT_EQ(table->item(5, 2)->text().toStdString(),
              "in uso da un altro programma o driver (di solito la stampante, lp): chiuderlo o scaricarlo (sudo "
              "rmmod lp)");
    EXPECT_EQ(table->item(4, 2)->text().toStdString(), "in uso da questa finestra");
    EXPECT_EQ(table->item(6, 2)->text().toStdString(), "vuole root o la capacita` CAP_SYS_RAWIO");
}

namespace {

// The row of the list whose setting starts so.
int RowOf(QTableWidget* table, const QString& start)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 1)->text().startsWith(start))
            return row;
    ADD_FAILURE() << start.toStdString();
    return -1;
}

} // namespace

// With no port to start with, the simulator chosen in the dialog answers
// the probe; OK writes both keys, opens it at once, and the next start
// opens it from the file.
TEST_F(WindowDialogs, TheSimulatorChosenAnswersTheProbeAndOkOpensItNowAndAtTheNextStart)
{
    MessageBoxRecorder boxes;
    const std::string chip = Home() + "/chip.hex";
    ASSERT_TRUE(Start("/nonexistent/parport9"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.str().find("Porta e tempi..."), std::string::npos);
    EXPECT_EQ(CommandSession(), nullptr);
    // From here the settings file chooses.
    ScopedEnv noPort("NORVIK_PORT", std::nullopt);
    std::string probed;
    const auto ran = OnNextDialog([&](QDialog& dlg) {
        EXPECT_FALSE(dlg.findChild<QLabel*>("environmentNote"));
        auto* table = Child<QTableWidget>(dlg, "ports");
        auto* setting = Child<QLineEdit>(dlg, "portSetting");
        table->selectRow(RowOf(table, "sim:"));
        EXPECT_EQ(setting->text().toStdString(), "sim:chip=" + Home() + "/XDG_STATE_HOME/norvik/sim-chip.hex");
        Retype(setting, QString::fromStdString("sim:chip=" + chip));
        Child<QPushButton>(dlg, "probe")->click();
        probed = Child<QPlainTextEdit>(dlg, "probeResult")->toPlainText().toStdString();
        Child<QComboBox>(dlg, "timing")->setCurrentIndex(1);
        Child<QDoubleSpinBox>(dlg, "margin")->setValue(3);
        Button(dlg, QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(Frame()->ExecuteCommand(ID_INTERFACE_SETTINGS));
    EXPECT_EQ(probed, "Porta: sim:chip=" + chip +
                          "\nProgrammatore: risponde (la linea di stato ha seguito RB7; rilasciato, RB7 vale 0)\n"
                          "Chip: presente (vergine: ogni word letta valeva 3FFF)\n"
                          "Modello: PIC16C84, PIC16F84 o PIC16F83 (nessun device ID)\n"
                          "Configuration word: 3FFF: oscillatore RC, watchdog acceso, power-up timer acceso, "
                          "protezione disattivata (come su un PIC16C84)\n"
                          "ID words: 3FFF 3FFF 3FFF 3FFF\n");
    const QSettings file(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
    EXPECT_EQ(file.value("Port/device").toString().toStdString(), "sim:chip=" + chip);
    EXPECT_EQ(file.value("Timing/profile").toString().toStdString(), "fast:margin=3");
    EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text.str();
    ASSERT_TRUE(CommandSession());
    EXPECT_EQ(CommandPortName(), "sim:chip=" + chip);
    EXPECT_EQ(TimingProfileName(), "fast:margin=3");

    Stop();
    SetTiming(STiming{});
    ASSERT_TRUE(Start(std::nullopt));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    ASSERT_TRUE(CommandSession());
    EXPECT_EQ(CommandPortName(), "sim:chip=" + chip);
    EXPECT_EQ(TimingProfileName(), "fast:margin=3");
}

// NORVIK_PORT wins over the file: the dialog says so, probes the port in
// use through its own session, and OK writes the file but keeps the port.
TEST_F(WindowDialogs, TheEnvironmentsPortIsShownAsTheOverrideAndKept)
{
    MessageBoxRecorder boxes;
    ASSERT_TRUE(Start("sim:clock=virtual"));
    CProgrammerSession* session = CommandSession();
    ASSERT_TRUE(session);
    std::string probed;
    const auto ran = OnNextDialog([&](QDialog& dlg) {
        auto* note = Child<QLabel>(dlg, "environmentNote");
        EXPECT_EQ(note->text().toStdString(),
                  "NORVIK_PORT=sim:clock=virtual e` impostata nell'ambiente e prevale su questa scelta, ora e a ogni "
                  "avvio finche' resta impostata.");
        auto* setting = Child<QLineEdit>(dlg, "portSetting");
        EXPECT_EQ(setting->text(), "sim:clock=virtual");
        Child<QPushButton>(dlg, "probe")->click();
        probed = Child<QPlainTextEdit>(dlg, "probeResult")->toPlainText().toStdString();
        Retype(setting, "/dev/parport1");
        Button(dlg, QDialogButtonBox::Ok)->click();
    });
    EXPECT_TRUE(Frame()->ExecuteCommand(ID_INTERFACE_SETTINGS));
    EXPECT_EQ(probed.substr(0, probed.find('\n')), "Porta: sim:clock=virtual");
    EXPECT_NE(probed.find("Programmatore: risponde"), std::string::npos) << probed;
    const QSettings file(QString::fromStdString(SettingsFile()), QSettings::IniFormat);
    EXPECT_EQ(file.value("Port/device").toString().toStdString(), "/dev/parport1");
    EXPECT_EQ(CommandSession(), session);
    EXPECT_TRUE(boxes.boxes.empty());
}
