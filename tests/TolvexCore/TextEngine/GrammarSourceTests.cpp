/*
 * Checks which text a grammar check works on and whether its result may replace the whole field.
 * The choice is made from the field's value and the selection; the quick window's source then
 * holds the latest text along with that permission.
 */
#include <gtest/gtest.h>

#include "TextEngine/GrammarSource.hpp"

namespace tolvex {
namespace {

// The flag is true when the text is the field's entire value, including when a blank selection
// falls back to it. Without a value it is false, even for an empty text.
TEST(GrammarSource, SelectionOrWholeField) {
    struct Case {
        std::string name;
        std::optional<std::string> value;
        std::string selected;
        GrammarSource source;
    };
    for (const auto& [name, value, selected, source] : {
             Case{"a part selected", "Hello world", "world", {"world", false}},
             Case{"everything selected", "Hello world", "Hello world", {"Hello world", true}},
             Case{"a blank selection", "Hello world", "  ", {"Hello world", true}},
             Case{"nothing selected", "Hello world", "", {"Hello world", true}},
             Case{"the selection is kept untrimmed", "Привет мир", " мир\n", {" мир\n", false}},
             Case{"a selection without a value", std::nullopt, "world", {"world", false}},
             Case{"an empty value is no value", "", "world", {"world", false}},
             Case{"no value and no selection", std::nullopt, "", {"", false}},
             Case{"an empty value and no selection", "", "", {"", false}},
         }) {
        SCOPED_TRACE(name);
        // Keeps a missing value distinct from an empty one; the view points into the row's string.
        const auto view = value ? std::optional<std::string_view>(*value) : std::nullopt;
        EXPECT_EQ(GrammarSource::of(view, selected), source);
    }
}

TEST(GrammarSource, QuickPanelReplacesAWholeFieldOnlyFromTheGrammarTab) {
    QuickWindowSource source;
    EXPECT_EQ(source, (QuickWindowSource{"", false}));
    source.grammar({"Hello world", true});
    EXPECT_EQ(source, (QuickWindowSource{"Hello world", true}));
    EXPECT_TRUE(source.replacesWholeField(true));
    EXPECT_FALSE(source.replacesWholeField(false));
    // A translation clears the flag left by the grammar text, so the field is not replaced
    // afterwards.
    source.translation("Bonjour");
    EXPECT_EQ(source, (QuickWindowSource{"Bonjour", false}));
    EXPECT_FALSE(source.replacesWholeField(true));
}

}  // namespace
}  // namespace tolvex
