#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Notices/LicenseBlocks.hpp"
#include "Notices/LicenseDocument.hpp"

namespace tolvex {

void PrintTo(const LicenseBlock& block, std::ostream* out) {
    *out << "{" << static_cast<int>(block.kind) << " \"" << block.text << "\" " << block.indent << " "
         << block.marker.value_or("-") << "}";
}

namespace {

using Kind = LicenseBlock::Kind;

LicenseBlock block(Kind kind, std::string text, int indent = 0, std::optional<std::string> marker = std::nullopt) {
    return {.kind = kind, .text = std::move(text), .indent = indent, .marker = std::move(marker)};
}

TEST(LicenseBlocks, SplitsTextIntoBlocks) {
    const std::string long1 = "This paragraph line is long enough to be a wrapped line, more";  // 61
    const std::string blanks20(20, ' ');
    struct Case {
        const char* what;
        std::string text;
        std::vector<LicenseBlock> expected;
    };
    const std::vector<Case> cases{
        {"an empty text", "", {}},
        {"long wrapped lines join with blanks",
         long1 + "\n" + long1 + "\nend",
         {block(Kind::paragraph, long1 + " " + long1 + " end")}},
        {"a short line keeps its line break", "short\nnext", {block(Kind::paragraph, "short\nnext")}},
        {"an address keeps its own line",
         long1 + "\nhttps://x.org",
         {block(Kind::paragraph, long1 + "\nhttps://x.org")}},
        {"a word broken after a hyphen joins again",
         long1 + " hy-\nphen",
         {block(Kind::paragraph, long1 + " hy-phen")}},
        {"a lone hyphen keeps its blank", long1 + " -\nnext", {block(Kind::paragraph, long1 + " - next")}},
        {"a rule after an empty line ends the block",
         "text\n\n-----\nmore",
         {block(Kind::paragraph, "text"), block(Kind::paragraph, "more")}},
        {"a rule under a line makes a heading",
         "Heading\n-----\nbody",
         {block(Kind::part, "Heading"), block(Kind::paragraph, "body")}},
        {"the three rule characters", "T\n===\nS\n···\n", {block(Kind::title, "T"), block(Kind::section, "S")}},
        {"two hyphens are text", "text\n--", {block(Kind::paragraph, "text\n--")}},
        {"a mixed rule is text", "text\n-=-", {block(Kind::paragraph, "text\n-=-")}},
        {"a short deep line is centred",
         blanks20 + std::string(40, 'c'),
         {block(Kind::centered, std::string(40, 'c'))}},
        {"a long deep line is a paragraph",
         blanks20 + std::string(70, 'c'),
         {block(Kind::paragraph, std::string(70, 'c'), 20)}},
        {"an item in parentheses", "  (iv) text", {block(Kind::item, "text", 2, "(iv)")}},
        {"items by their markers",
         "• a\n* b\n- c\n7. d\n12. e\n2.3 f\n2.3. g\n(12) h\nb) i",
         {block(Kind::item, "a", 0, "•"), block(Kind::item, "b", 0, "*"), block(Kind::item, "c", 0, "-"),
          block(Kind::item, "d", 0, "7."), block(Kind::item, "e", 0, "12."), block(Kind::item, "f", 0, "2.3"),
          block(Kind::item, "g", 0, "2.3."), block(Kind::item, "h", 0, "(12)"), block(Kind::item, "i", 0, "b)")}},
        {"not items",
         "A) text\n\n100. text\n\n1.text",
         {block(Kind::paragraph, "A) text"), block(Kind::paragraph, "100. text"), block(Kind::paragraph, "1.text")}},
        {"an item continues on its next line",
         "  • name\n    https://x.org",
         {block(Kind::item, "name\nhttps://x.org", 2, "•")}},
        {"tabs count in the indent", "\t\tindented", {block(Kind::paragraph, "indented", 2)}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(licenseBlocks(test.text), test.expected) << test.what;
        std::string crlf;
        for (char c : test.text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(licenseBlocks(crlf), test.expected) << test.what << ", with carriage returns";
    }
}

TEST(LicenseBlocks, FindsTheStructureOfAComposedDocument) {
    const LicenseIndex index = LicenseIndex::decode(
        R"({"app": "A", "groups": [{"id": "engines", "items": [
            {"name": "One", "by": "", "version": "", "license": "MIT", "url": "https://one.example", "files": ["m"]},
            {"name": "Two", "by": "", "version": "", "license": "MIT", "url": "https://two.example", "files": ["m"]}
        ]}]})");
    const auto read = [](const std::string& file) -> std::optional<std::string> {
        if (file == "A") return "The app's licence.";
        return "Permission is hereby granted, free of charge, to anyone.";
    };
    const std::vector<LicenseBlock> blocks =
        licenseBlocks(LicenseDocument::compose(index, read, std::nullopt, LicenseDocument::Platform::here));
    std::vector<LicenseBlock> headings;
    std::vector<LicenseBlock> items;
    for (const LicenseBlock& each : blocks) {
        if (each.kind == Kind::item) items.push_back(each);
        if (each.kind == Kind::title || each.kind == Kind::part || each.kind == Kind::section) headings.push_back(each);
    }
    EXPECT_EQ(headings, (std::vector<LicenseBlock>{
                            block(Kind::title, "TOLVEX — LICENSE AND THIRD-PARTY NOTICES"),
                            block(Kind::part, "Part 1. Tolvex license"), block(Kind::part, "Part 2. Components"),
                            block(Kind::section, "Engines and libraries"), block(Kind::part, "Part 4. License texts"),
                            block(Kind::section, "MIT License — applies to: One, Two")}));
    EXPECT_EQ(items, (std::vector<LicenseBlock>{block(Kind::item, "One — MIT\nhttps://one.example", 2, "•"),
                                                block(Kind::item, "Two — MIT\nhttps://two.example", 2, "•")}));
}

}  // namespace
}  // namespace tolvex
