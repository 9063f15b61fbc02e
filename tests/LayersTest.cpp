// SPDX-License-Identifier: GPL-3.0-or-later
// The layers the README draws: a folder includes and links only what lies
// below it.
// The engine (the image, the port devices, the simulator, the programmer)
// stands on base/ alone and never reaches the desktop shell above it.

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/TestSupport.h"

namespace {

// The folders a source file names in its #include "folder/..." lines.
std::set<std::string> IncludedFolders(const std::string& folder)
{
    std::set<std::string> named;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath(folder))) {
        const std::string path = entry.path().string();
        if (!path.ends_with(".cpp") && !path.ends_with(".h"))
            continue;
        const std::string src = ReadWholeFile(path);
        const std::string mark = "#include \"";
        for (size_t p = 0; (p = src.find(mark, p)) != std::string::npos; p += mark.size()) {
            const size_t start = p + mark.size();
            const size_t slash = src.find('/', start);
            const size_t quote = src.find('"', start);
            if (slash < quote)
                named.insert(src.substr(start, slash - start));
        }
    }
    return named;
}

} // namespace

TEST(Layers, NoFolderIncludesOrLinksALayerAboveIt)
{
    const std::set<std::string> shell = {"desktop", "framework", "resources", "document"};
    const std::set<std::string> faces = {"ui", "app", "cli", "bench"};
    const struct {
        const char* folder;
        std::set<std::string> above;
    } cases[] = {
        {"base", {"desktop", "framework", "resources", "document", "image", "port", "sim", "programmer", "production",
                  "ui", "app", "cli", "bench"}},
        {"desktop", {"framework", "resources", "document", "image", "port", "sim", "programmer", "production", "ui",
                     "app", "cli"}},
        {"framework", {"resources", "document", "image", "port", "sim", "programmer", "production", "ui", "app", "cli"}},
        {"image", {"production"}},
        {"port", {"image", "sim", "programmer", "production"}},
        {"sim", {"programmer", "production"}},
        {"programmer", {"production"}},
        {"production", {"document", "ui", "app", "cli", "bench"}},
        {"document", {"resources", "port", "sim", "programmer", "production", "ui", "app", "cli"}},
        {"ui", {"app", "cli", "bench"}},
        {"cli", {"ui", "app", "bench"}},
        // The engine's benchmarks; the window's is the window's own (app/bench/).
        {"bench", {"ui", "app"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::set<std::string> forbidden = c.above;
        const std::string folder = c.folder;
        if (folder == "image" || folder == "port" || folder == "sim" || folder == "programmer") {
            forbidden.insert(shell.begin(), shell.end());
            forbidden.insert(faces.begin(), faces.end());
        }
        std::set<std::string> wrong;
        for (const std::string& named : IncludedFolders(c.folder))
            if (forbidden.contains(named))
                wrong.insert(named);
        EXPECT_TRUE(wrong.empty()) << "included: " << testing::PrintToString(wrong);
        // Each folder's library is norvik_<folder> (and norvik_<folder>_gui).
        const std::string cmake = ReadWholeFile(SourcePath(folder + "/CMakeLists.txt"));
        std::set<std::string> linked;
        for (const std::string& above : forbidden)
            if (cmake.find("norvik_" + above) != std::string::npos)
                linked.insert(above);
        EXPECT_TRUE(linked.empty()) << "linked: " << testing::PrintToString(linked);
    }
}
