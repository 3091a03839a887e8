/*
 * Checks joined() against the exact wording that English, German, Russian and Japanese use for a
 * list, from no items to three.
 */
#include <gtest/gtest.h>

#include "Localization/ListText.hpp"

namespace tolvex {
namespace {

TEST(ListTextTest, JoinsAsTheLocaleWritesAList) {
    struct Row {
        const char* tag;
        std::vector<std::string> items;
        const char* list;
    };
    // No items must give an empty text, and a lone item gets no joining word.
    const std::vector<Row> rows{
        {"en-US", {}, ""},
        {"en-US", {"red"}, "red"},
        {"en-US", {"red", "green"}, "red and green"},
        {"en-US", {"red", "green", "blue"}, "red, green, and blue"},
        {"de-DE", {"rot", "grün", "blau"}, "rot, grün und blau"},
        {"ru-RU", {"красный", "зелёный"}, "красный и зелёный"},
        {"ja", {"赤", "緑", "青"}, "赤、緑、青"},
    };
    for (const auto& row : rows) EXPECT_EQ(ListText::joined(row.items, row.tag), row.list) << row.tag;
}

}  // namespace
}  // namespace tolvex
