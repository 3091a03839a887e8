#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path developmentProgram = test::buildDir() / "bin" / "tolvex";
const fs::path shippedProgram = test::buildDir() / "bin" / "tolvex_shipped";

// What `nm -C --defined-only` lists of a file: the functions it defines, one name per line.
std::set<std::string> definedFunctions(const fs::path& file, const test::TempDir& scratch) {
    const fs::path listing = scratch / "nm.txt";
    test::ChildProcess nm("nm", {"-C", "--defined-only", file.string()}, {.output = listing});
    EXPECT_EQ(nm.wait(), 0) << test::readFile(listing);
    std::set<std::string> names;
    std::istringstream lines(test::readFile(listing));
    for (std::string line; std::getline(lines, line);) {
        // "<address> T <name>": the harness's own functions, not the templates it shares with everyone.
        const auto kind = line.find(" T ");
        if (kind != std::string::npos && line.find("tolvex::", kind) == kind + 3) names.insert(line.substr(kind + 3));
    }
    return names;
}

size_t sharedCount(const std::set<std::string>& names, const std::set<std::string>& within) {
    size_t count = 0;
    for (const auto& name : names) count += within.count(name);
    return count;
}

TEST(ShippedProgram, HoldsNoFunctionOfTheSelfCheckHarness) {
    const test::TempDir scratch;
    const auto harness = definedFunctions(test::buildDir() / TOLVEX_SELF_CHECK_ARCHIVE, scratch);
    ASSERT_GT(harness.size(), 10u);
    EXPECT_GT(sharedCount(harness, definedFunctions(developmentProgram, scratch)), harness.size() / 2);
    EXPECT_EQ(sharedCount(harness, definedFunctions(shippedProgram, scratch)), 0u);
}

// A start in the self-check mode with two check switches: the development program runs a check, pictures into the
// folder, prints its lines and quits; the shipped one starts as any other start, until SIGTERM ends it cleanly.
TEST(ShippedProgram, StartsAsUsualWhateverTheSelfCheckSwitchesSay) {
    for (const bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "shipped" : "development");
        test::DesktopFixture desktop;
        const fs::path shots = desktop.folder() / "shots";
        fs::create_directories(shots);
        const fs::path output = desktop.folder() / "app.txt";
        test::ChildProcess app(shipped ? shippedProgram : developmentProgram, {},
                               {.environment = {{"QT_QPA_PLATFORM", "xcb"},
                                                {"TOLVEX_SNAPSHOT", shots.string()},
                                                {"TOLVEX_SNAPSHOT_SETTINGS", "hotkeys"},
                                                {"TOLVEX_CHECK_SESSIONS", "1"}},
                                .output = output});
        const auto printedLines = [&] {
            std::istringstream lines(test::readFile(output));
            int count = 0;
            for (std::string line; std::getline(lines, line);) count += line.starts_with("[");
            return count;
        };
        if (!shipped) {
            ASSERT_TRUE(test::waitFor([&] { return !app.running(); }, 120s)) << test::readFile(output);
            EXPECT_EQ(app.wait(), 0) << test::readFile(output);
            EXPECT_GT(printedLines(), 0) << test::readFile(output);
            EXPECT_FALSE(fs::is_empty(shots));
            continue;
        }
        const fs::path socket = desktop.folder() / "runtime" / "tolvex.socket";
        ASSERT_TRUE(test::waitFor([&] { return fs::exists(socket); }, 30s)) << test::readFile(output);
        // Longer than the development program's check takes to picture and quit.
        std::this_thread::sleep_for(5s);
        EXPECT_TRUE(app.running()) << test::readFile(output);
        kill(app.pid(), SIGTERM);
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); }, 20s)) << "SIGTERM left it running";
        EXPECT_EQ(app.wait(), 0) << test::readFile(output);
        EXPECT_EQ(printedLines(), 0) << test::readFile(output);
        EXPECT_TRUE(fs::is_empty(shots));
    }
}

}  // namespace
}  // namespace tolvex
