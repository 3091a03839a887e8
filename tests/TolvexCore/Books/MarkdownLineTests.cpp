/*
 * Checks the functions that classify a single Markdown line: headings, link definitions, list
 * items, code fences, breaks, table rows and indentation. They look at the line alone, except
 * closesFence, which is also given the opening fence to compare with. Two tests run tables in
 * which nullopt means the line is not of that kind; the last one makes its calls directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Books/Markup/MarkdownLine.hpp"

namespace tolvex::BookParsers::MarkdownLine {
namespace {

// An empty title is still a heading: "#" gives "", while "#word" and a run of seven hashes give
// nullopt.
TEST(MarkdownLine, HeadingLinesAndTheirClosingHashes) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"# Title", "Title"},
        {"###   Spaced   ", "Spaced"},
        {"## Closed ##", "Closed"},
        {"## C# and F#", "C# and F#"},
        {"# #", ""},
        {"#", ""},
        {"#\tTab", "Tab"},
        {"#word", std::nullopt},
        {"####### seven", std::nullopt},
        {"## Ends with \\#", "Ends with \\#"},
    };
    for (const auto& [line, title] : cases) {
        const auto found = atxHeading(line);
        EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, title) << line;
    }
}

// Labels come back in lower case, letters beyond ASCII included, so definitions can be matched
// whatever their case.
TEST(MarkdownLine, LinkDefinitionsAndWhatIsNone) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"[Foo Bar]: https://x.org", "foo bar"},
        {"[a]: <b c> \"title\"", "a"},
        {"[a]:b 'title'", "a"},
        {"[a]: b (title)", "a"},
        {"[ÄB]: /u", "äb"},
        {"[a]: b c", std::nullopt},
        {"[a]: b \"open", std::nullopt},
        {"[a]:", std::nullopt},
        {"[]: b", std::nullopt},
        {"[^1]: b", std::nullopt},
        {"[a] : b", std::nullopt},
        {"[a[b]]: c", std::nullopt},
        {"[a]: <b", std::nullopt},
    };
    for (const auto& [line, label] : cases) EXPECT_EQ(linkDefinitionLabel(line), label) << line;
}

TEST(MarkdownLine, ListItemsFencesBreaksAndTableRows) {
    const auto item = listItem("12) twelve");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->number, "12)");
    EXPECT_EQ(item->content, "twelve");
    // The marker "12)" and one space fill columns 0 to 3, so the content starts at column 4.
    EXPECT_EQ(item->contentColumn, 4U);
    // After a wide gap the content column is just one past the marker, which leaves the other
    // spaces to the content as its own indentation.
    EXPECT_EQ(listItem("-      code")->contentColumn, 2U);
    EXPECT_FALSE(listItem("-x"));
    EXPECT_FALSE(listItem("1234567890. too long"));
    EXPECT_FALSE(listItem("3.5 is a number"));

    EXPECT_EQ(fenceOpening("````js")->length, 4U);
    EXPECT_FALSE(fenceOpening("``` a`b"));
    EXPECT_TRUE(fenceOpening("~~~ a`b"));
    // A closing fence may be longer than the opening one, but needs the same character and nothing
    // but spaces after it.
    EXPECT_TRUE(closesFence("`````  ", {'`', 4}));
    EXPECT_FALSE(closesFence("``` x", {'`', 3}));
    EXPECT_FALSE(closesFence("~~~", {'`', 3}));

    EXPECT_TRUE(isThematicBreak("- - -"));
    EXPECT_TRUE(isThematicBreak("_____"));
    EXPECT_FALSE(isThematicBreak("-*-"));
    EXPECT_FALSE(isThematicBreak("--"));
    EXPECT_TRUE(isSetextUnderline("=  "));
    EXPECT_FALSE(isSetextUnderline("= ="));

    EXPECT_EQ(tableCells("| a | b \\| c |  "), (std::vector<std::string>{"a", "b | c"}));
    EXPECT_EQ(tableCells("a|"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(isTableDelimiterRow(":--|--:|:-:"));
    EXPECT_FALSE(isTableDelimiterRow("---"));
    EXPECT_FALSE(isTableDelimiterRow("|--|x|"));
    // A tab goes on to the next multiple of four: one space and a tab reach 4, two spaces and two
    // tabs reach 4 and then 8.
    EXPECT_EQ(indentOf(" \tx").columns, 4U);
    EXPECT_EQ(indentOf("  \t\tx").columns, 8U);
}

}  // namespace
}  // namespace tolvex::BookParsers::MarkdownLine
