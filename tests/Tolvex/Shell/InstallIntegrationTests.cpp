#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ModelFiles/DeviceDiagnostics.hpp"
#include "Platform/ExecutableFile.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/EndedAsByTheSession.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program or a library of its own, not a link to one.
bool isElfFile(const fs::path& file) {
    if (!fs::is_regular_file(fs::symlink_status(file))) return false;
    char magic[4] = {};
    std::ifstream(file, std::ios::binary).read(magic, sizeof magic);
    return std::string_view(magic, sizeof magic) ==
           "\x7f"
           "ELF";
}

// The build installed into a temporary prefix, as a user installs it with `cmake --install`.
class InstalledPrefix : public testing::Test {
protected:
    void SetUp() override {
        test::ChildProcess install(test::cmakeProgram(),
                                   {"--install", test::buildDir().string(), "--prefix", prefix.string()},
                                   {.environment = {}, .output = root / "install.txt"});
        ASSERT_EQ(install.wait(), 0) << test::readFile(root / "install.txt");
    }

    test::TempDir root;
    fs::path prefix = root / "prefix";
};

TEST_F(InstalledPrefix, HoldsTheDataTheHelpersAndTheDesktopEntry) {
    const fs::path data = "share/tolvex";
    for (const fs::path& file :
         {fs::path("bin/tolvex"), data / "shared.json", data / DeviceDiagnostics::sampleFile,
          fs::path("lib/tolvex/tolvex-ffmpeg.so"), fs::path("lib/tolvex/tolvex-resampler.so"),
          fs::path("share/applications/tolvex.desktop"), fs::path("share/icons/hicolor/scalable/apps/tolvex.svg")}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    // Whatever the build's helper folder holds, its own helpers and the outside servers alike, is installed as a
    // program of its own rather than a link into the build or the dependency prefix.
    std::vector<fs::path> helpers;
    for (const auto& entry : fs::directory_iterator(test::helperDir())) helpers.push_back(entry.path().filename());
    EXPECT_FALSE(helpers.empty());
    for (const auto& helper : helpers) {
        const auto installed = prefix / "libexec/tolvex" / helper;
        EXPECT_TRUE(isElfFile(installed) && platform::isExecutableFile(installed)) << installed;
    }
}

// Every program and library of the prefix finds the libraries it links, and none of them in the build or the
// dependency prefix, which a user's machine does not have.
TEST_F(InstalledPrefix, NeedsNothingOfTheBuildOrTheDependencyPrefix) {
    const test::ScopedEnv noLibraryPath("LD_LIBRARY_PATH", std::nullopt);
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!isElfFile(entry.path())) continue;
        SCOPED_TRACE(entry.path());
        ++checked;
        const auto report = root / "ldd.txt";
        test::ChildProcess ldd("ldd", {entry.path().string()}, {.environment = {}, .output = report});
        EXPECT_EQ(ldd.wait(), 0);
        const std::string libraries = test::readFile(report);
        EXPECT_EQ(libraries.find("not found"), std::string::npos) << libraries;
        EXPECT_EQ(libraries.find(test::buildDir().string()), std::string::npos) << libraries;
        EXPECT_EQ(libraries.find(test::depsDir().string()), std::string::npos) << libraries;
    }
    EXPECT_GT(checked, 1);
}

// The installed program on a private display and session bus, with empty data folders and no tray: it comes up,
// says that the tray is missing, and ends cleanly on SIGTERM.
TEST_F(InstalledPrefix, StartsOnADesktopWithoutATrayAndEndsCleanly) {
    test::DesktopFixture desktop;
    const auto output = desktop.folder() / "app.txt";
    test::ChildProcess app(prefix / "bin/tolvex", {}, {.environment = {{"QT_QPA_PLATFORM", "xcb"}}, .output = output});
    const test::EndedAsByTheSession ending{app};
    const auto saysNoTray = [&] {
        return test::readFile(output).find("Tolvex: the desktop has no system tray yet") != std::string::npos;
    };

    ASSERT_TRUE(test::waitFor([&] { return saysNoTray() || !app.running(); }, 30s)) << test::readFile(output);
    ASSERT_TRUE(saysNoTray()) << test::readFile(output);
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(), 0) << test::readFile(output);
}

}  // namespace
}  // namespace tolvex
