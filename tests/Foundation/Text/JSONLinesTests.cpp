#include <gtest/gtest.h>

#include "Text/JSONLines.hpp"

namespace tolvex {
namespace {

TEST(JSONLines, KeepsOnlyLinesThatHoldAnObject) {
    JSONLines lines;
    const auto objects = lines.append("{\"type\":\"ready\"}\n[1]\nhello\n {\"type\":\"late\"}\n{\"type\":\n");
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], nlohmann::json({{"type", "ready"}}));
}

TEST(JSONLines, DeliversAnObjectOnceItsLineFeedArrives) {
    JSONLines lines;
    EXPECT_TRUE(lines.append("{\"type\":").empty());
    EXPECT_TRUE(lines.append("\"tab\"}").empty());
    const auto objects = lines.append("\n{\"a\":1}\n");
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["type"], "tab");
    EXPECT_EQ(objects[1]["a"], 1);
}

}  // namespace
}  // namespace tolvex
