#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "FieldwatchLog.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::fieldwatch {
namespace {

using test::TempDir;

TEST(FieldwatchLog, ALineHasTheTimeToTheSecondAndTheTag) {
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 21;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(420);
    EXPECT_EQ(FieldwatchLog::line(at, "event tap on"), "[21:05:07][fieldwatch] event tap on\n");
}

TEST(FieldwatchLog, ErrorsKeepTheDebugLinesAndDropTheActivity) {
    TempDir root;
    const auto folder = root / "state" / "Tolvex";
    FieldwatchLog(folder, true, false).debug("automatic: %d", 1);
    FieldwatchLog(folder, true, false).activity("TYPE del=%d len=%lu", 0, 3UL);
    FieldwatchLog(folder, true, true).activity("context: no text (role %s, pid %d)", "text", 12);
    const std::string log = test::readFile(folder / "debug.log");
    EXPECT_TRUE(std::regex_match(log, std::regex(R"(\[\d\d:\d\d:\d\d\]\[fieldwatch\] automatic: 1
\[\d\d:\d\d:\d\d\]\[fieldwatch\] context: no text \(role text, pid 12\)
)"))) << log;
    EXPECT_EQ(test::fileMode(folder), 0700u);
    EXPECT_EQ(test::fileMode(folder / "debug.log"), 0600u);
}

TEST(FieldwatchLog, OffWritesNothingAnywhere) {
    TempDir root;
    const FieldwatchLog off(root / "Tolvex", false, true);
    off.debug("event tap on");
    off.activity("TYPE del=%d len=%lu", 0, 3UL);
    EXPECT_FALSE(std::filesystem::exists(root / "Tolvex"));
}

TEST(FieldwatchLog, ASymbolicLinkIsNotFollowed) {
    TempDir root;
    std::filesystem::create_directory(root / "Tolvex");
    std::filesystem::create_symlink(root / "elsewhere.log", root / "Tolvex" / "debug.log");
    FieldwatchLog(root / "Tolvex", true, true).debug("event tap on");
    EXPECT_FALSE(std::filesystem::exists(root / "elsewhere.log"));
}

}  // namespace
}  // namespace tolvex::fieldwatch
