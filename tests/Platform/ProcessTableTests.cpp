#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Platform/ProcessTable.hpp"

namespace tolvex::platform {
namespace {

// The fields of proc(5), with a command name that holds spaces and parentheses.
constexpr const char* sleeperStat =
    "4242 (a (b) c) T 17 4242 17 0 -1 4194304 120 0 0 0 153 27 0 0 20 0 1 0 987654 8192000 200 "
    "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";

TEST(ProcessTableParse, ReadsStateParentTimesStartAndResidentPagesAfterTheLastParenthesis) {
    const auto stat = ProcessTable::parseStat(sleeperStat);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->state, 'T');
    EXPECT_EQ(stat->parent, 17);
    EXPECT_EQ(stat->userTicks, 153u);
    EXPECT_EQ(stat->systemTicks, 27u);
    EXPECT_EQ(stat->startTicks, 987654u);
    EXPECT_EQ(stat->residentPages, 200u);
}

TEST(ProcessTableParse, RefusesTextOfAnotherForm) {
    for (const char* text : {"", "4242 no parenthesis S 1", "4242 (x) S 1 2 3",
                             "4242 (x) S one 2 3 4 5 6 7 8 9 "
                             "10 11 12 13 14 15 16 17 18 19 20"}) {
        EXPECT_FALSE(ProcessTable::parseStat(text)) << text;
    }
}

TEST(ProcessTableRead, SeesThisProcessAndItsParent) {
    const auto stat = ProcessTable::stat(getpid());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->parent, getppid());
    EXPECT_EQ(stat->state, 'R');
    EXPECT_FALSE(ProcessTable::stat(0));
    const auto all = ProcessTable::allPids();
    EXPECT_NE(std::find(all.begin(), all.end(), getpid()), all.end());
    EXPECT_EQ(ProcessTable::executablePath(getpid()), std::filesystem::read_symlink("/proc/self/exe").string());
    const auto commandLine = ProcessTable::commandLine(getpid(), 4096);
    ASSERT_FALSE(commandLine.empty());
    EXPECT_EQ(commandLine.back(), '\0');  // every argument ends with a zero byte
    EXPECT_EQ(ProcessTable::commandLine(getpid(), 3), commandLine.substr(0, 3));
    // The kernel keeps the first 15 bytes of the program's file name, without the line feed of the file.
    EXPECT_EQ(ProcessTable::commandName(getpid()),
              std::filesystem::read_symlink("/proc/self/exe").filename().string().substr(0, 15));
    EXPECT_EQ(ProcessTable::commandName(0), "");
}

}  // namespace
}  // namespace tolvex::platform
