// The program's own command line, run as a user runs it: the usage and the version end the process at once without
// starting the app or touching its files, and a quit a signal asks for during the welcome leaves the welcome due.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path developmentTolvex = test::buildDir() / "bin" / "tolvex";
const fs::path shippedTolvex = test::buildDir() / "bin" / "tolvex_shipped";

// Every file and folder below the session's own folders, with its size: what a start would add or change.
std::set<std::string> sessionFiles(const test::DesktopFixture& desktop) {
    std::set<std::string> found;
    for (const char* folder : {"home", "data", "config", "cache", "state", "runtime"}) {
        for (const auto& entry : fs::recursive_directory_iterator(desktop.folder() / folder)) {
            std::error_code error;
            const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
            found.insert(entry.path().string() + " " + std::to_string(size));
        }
    }
    return found;
}

// Whether a window of that title is on the session's screen now.
bool titledWindowShown(const test::DesktopFixture& desktop, const std::string& title) {
    const fs::path listing = desktop.folder() / "windows.txt";
    test::ChildProcess search("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"}, {.output = listing});
    return search.wait() == 0 && !test::readFile(listing).empty();
}

TEST(CommandLine, HelpAndVersionPrintAndEndWithoutStartingTheAppOrTouchingItsFiles) {
    test::DesktopFixture desktop;
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        std::vector<std::string> printed;
    };
    const std::vector<Case> cases{
        {{"--help"}, {{"LANGUAGE", "en"}}, {"Usage: ", "[tolvex:LINK]", "--version", "TOLVEX_DEBUG", "debug.log"}},
        {{"-h", "tolvex://account"}, {{"LANGUAGE", "ru"}}, {"Использование: ", "[tolvex:ССЫЛКА]", "TOLVEX_DEBUG"}},
        {{"--version"}, {{"LANGUAGE", "en"}}, {std::string("Tolvex ") + TOLVEX_VERSION + "\n"}},
        {{"-V"}, {{"LANGUAGE", "ru"}}, {std::string("Tolvex ") + TOLVEX_VERSION + "\n"}}};
    const auto before = sessionFiles(desktop);
    for (const auto& program : {shippedTolvex, developmentTolvex}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(program.filename().string() + " " + testing::PrintToString(c.arguments));
            const fs::path output = desktop.folder() / "printed.txt";
            auto environment = c.environment;
            environment["QT_QPA_PLATFORM"] = "xcb";
            environment["TOLVEX_DEBUG"] = "1";
            test::ChildProcess app(program, c.arguments, {.environment = environment, .output = output});
            ASSERT_TRUE(test::waitFor([&] { return !app.running(); }, 10s)) << "it started the app";
            EXPECT_EQ(app.wait(), 0) << test::readFile(output);
            const std::string printed = test::readFile(output);
            for (const auto& part : c.printed) EXPECT_NE(printed.find(part), std::string::npos) << printed;
            EXPECT_EQ(printed.find("dropped an argument"), std::string::npos) << printed;
            EXPECT_FALSE(titledWindowShown(desktop, "Tolvex"));
            fs::remove(output);
            EXPECT_EQ(sessionFiles(desktop), before);
        }
    }
}

// Qt closes every window when the app quits: that close is not the user's, and the welcome stays due.
TEST(CommandLine, AQuitASignalAsksForDuringTheWelcomeLeavesTheWelcomeDue) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        test::DesktopFixture desktop;
        const fs::path output = desktop.folder() / "app.txt";
        test::ChildProcess app(developmentTolvex, {}, {.environment = {{"QT_QPA_PLATFORM", "xcb"}}, .output = output});
        ASSERT_TRUE(test::waitFor([&] { return titledWindowShown(desktop, "Tolvex"); }, 30s)) << test::readFile(output);
        ::kill(app.pid(), signal);
        ASSERT_TRUE(test::waitFor([&] { return !app.running(); }, 20s)) << "the signal left it running";
        EXPECT_EQ(app.wait(), 0) << test::readFile(output);
        const fs::path config = desktop.folder() / "data" / "Tolvex" / "config.json";
        ASSERT_TRUE(fs::exists(config)) << test::readFile(output);
        const auto settings = nlohmann::json::parse(std::ifstream(config));
        EXPECT_FALSE(settings.contains("welcomeDone")) << settings.dump();
    }
}

}  // namespace
}  // namespace tolvex
