#include <gtest/gtest.h>

#include <string>

#include "Text/JSONLines.hpp"

namespace tolvex {
namespace {

TEST(JSONLines, KeepsOnlyLinesThatHoldAnObject) {
    JSONLines lines(1024);
    const auto objects = lines.append("{\"type\":\"ready\"}\n[1]\nhello\n {\"type\":\"late\"}\n{\"type\":\n");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], nlohmann::json({{"type", "ready"}}));
}

TEST(JSONLines, DeliversAnObjectOnceItsLineFeedArrives) {
    JSONLines lines(1024);
    EXPECT_TRUE(lines.append("{\"type\":").empty());
    EXPECT_TRUE(lines.append("\"tab\"}").empty());
    const auto objects = lines.append("\n{\"a\":1}\n");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["type"], "tab");
    EXPECT_EQ(objects[1]["a"], 1);
}

// A writer that never ends its line must not make the reader hold it: the line is dropped once it passes the cap,
// counted, and the lines after its line feed are read again.
TEST(JSONLines, DropsAndCountsALineLongerThanItsCap) {
    JSONLines lines(16);
    EXPECT_TRUE(lines.append("{\"type\":\"tab\",\"pad\":\"").empty());
    EXPECT_EQ(lines.droppedLines(), 1u) << "counted as soon as it passes the cap";
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(lines.append(std::string(4096, 'x')).empty());
    EXPECT_EQ(lines.droppedLines(), 1u) << "one line, however long";
    const auto objects = lines.append("\"}\n{\"a\":1}\n");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["a"], 1);
    EXPECT_EQ(lines.append("{\"b\":\"012345678\"}\n").size(), 0u) << "17 bytes";
    EXPECT_EQ(lines.append("{\"b\":\"01234567\"}\n").size(), 1u) << "16 bytes";
    EXPECT_EQ(lines.droppedLines(), 2u);
}

}  // namespace
}  // namespace tolvex
