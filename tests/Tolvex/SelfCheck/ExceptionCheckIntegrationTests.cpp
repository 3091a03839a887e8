// The exception self-check in the app as built, offscreen: whichever way the exception goes, the run leaves the
// user's data folder as it found it and keeps its exception log in its own output folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/ChildProcess.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every file under `folder`, by its path inside it, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = test::readFile(entry.path());
    return files;
}

class ExceptionCheckRun : public testing::Test {
protected:
    ExceptionCheckRun() {
        fs::create_directories(support);
        fs::create_directories(dir / "runtime");
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        std::ofstream(support / "config.json") << R"({"welcomeDone": true})";
        std::ofstream(support / "history.json") << "[]";
    }

    // Runs the check with `value` until the app ends by itself; gives what it printed.
    std::string run(const std::string& value) {
        const auto output = dir / ("app-" + value + ".txt");
        test::ChildProcess app(test::InstalledApp::built(), {},
                               {.environment = {{"QT_QPA_PLATFORM", "offscreen"},
                                                {"XDG_DATA_HOME", (dir / "data").string()},
                                                {"XDG_STATE_HOME", (dir / "state").string()},
                                                {"XDG_CONFIG_HOME", (dir / "config").string()},
                                                {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
                                                {"TOLVEX_SNAPSHOT", shots.string()},
                                                {"TOLVEX_CHECK_EXCEPTION", value}},
                                .output = output});
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); }, 60s)) << test::readFile(output);
        EXPECT_EQ(app.wait(), 0) << test::readFile(output);
        return test::readFile(output);
    }

    test::TempDir dir;
    const fs::path support = dir / "data" / "Tolvex";
    const fs::path shots = dir / "shots";
};

TEST_F(ExceptionCheckRun, TheCheckWritesOnlyIntoItsOwnFolder) {
    struct Case {
        std::string value;
        std::string printed;  // the check's last line
        std::string logged;   // what its log holds; empty: no log
    };
    const Case cases[] = {
        {"1", "[exception] the task left behind was detected", "an exception left a main-queue job half done"},
        {"noguard", "[exception] survived the main-actor check",
         "caught by Qt std::runtime_error: TOLVEX_CHECK_EXCEPTION"},
        {"caught", "[exception] survived the main-actor check", ""},
    };
    const auto before = filesUnder(dir / "data");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        fs::remove_all(shots);
        const std::string printed = run(row.value);
        EXPECT_NE(printed.find(row.printed + "\n"), std::string::npos) << printed;
        EXPECT_EQ(filesUnder(dir / "data"), before);
        const auto log = shots / "exceptions.log";
        if (row.logged.empty()) {
            EXPECT_FALSE(fs::exists(log));
        } else {
            EXPECT_NE(test::readFile(log).find(row.logged), std::string::npos) << test::readFile(log);
        }
    }
}

}  // namespace
}  // namespace tolvex
