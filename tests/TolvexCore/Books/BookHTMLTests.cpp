#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/Markup/BookHTML.hpp"

namespace tolvex::BookHTML {
namespace {

enum class Operation { blocks, plainText, links, contents, href, id, decode };

// The operation's answer as one text: blocks joined by "|", headings marked "#"; links as href|label|attributes
// on lines; an absent attribute as "(none)".
std::string answerOf(Operation operation, const std::string& input) {
    std::string out;
    switch (operation) {
        case Operation::blocks:
            for (const Block& block : blocks(input))
                out += (out.empty() ? "" : "|") + std::string(block.isHeading ? "#" : "") + block.text;
            return out;
        case Operation::plainText:
            return plainText(input);
        case Operation::links:
            for (const Link& link : links(input)) out += link.href + "|" + link.label + "|" + link.attributes + "\n";
            return out;
        case Operation::contents:
            for (const Link& link : contentsLinks(input)) out += link.href + "|" + link.label + "\n";
            return out;
        case Operation::href:
            return attribute("href", input).value_or("(none)");
        case Operation::id:
            return attribute("ID", input).value_or("(none)");
        case Operation::decode:
            return decodeEntities(input);
    }
    return out;
}

struct MarkupCase {
    Operation operation;
    std::string input;
    std::string expected;
};

TEST(BookHTML, EdgeCases) {
    using enum Operation;
    const std::vector<MarkupCase> cases{
        {blocks, "<p>One</p><p>Two</p>", "One|Two"},
        {plainText, "<p>One</p><p>Two</p>", "One Two"},
        {blocks, "<h1>Title</h1><p>Text</p>", "#Title|Text"},
        {blocks, "<h2><span>A</span> B</h2>", "#A B"},
        {blocks, "<h1/>After", "After"},
        {blocks, "</h1>After<h1>T</h1>", "After|#T"},
        {blocks, "<h1>A<h2>B</h2>C</h1>D", "#A|#B|#C|D"},
        {blocks, "loose<div>in</div>after", "loose|in|after"},
        {blocks, "a<br>b<td>c", "a b c"},
        {plainText, "a<br>b", "a b"},
        {plainText, "a</br>b", "a b"},
        {plainText, "<td>a</td><td>b</td>", "a b"},
        {plainText, "a<b>b</b>c", "abc"},
        {plainText, "<head><title>X</title></head><body>Y</body>", "Y"},
        {plainText, "<script>if (a < b) go();</script>Z", "Z"},
        {plainText, "A<style>p { }</p>never", "A"},
        {plainText, "A<script/>B<title/>C", "ABC"},
        {plainText, "<script>a</div></SCRIPT >B", "B"},
        {plainText, "A<!-- c -->B<?pi x?><!DOCTYPE html>C", "ABC"},
        {plainText, "<![CDATA[<b>&amp;</b>]]>", "<b>&</b>"},
        {plainText, "A<!-- open", "A"},
        {plainText, "A<![CDATA[b", "Ab"},
        {plainText, "x < y", "x < y"},
        {plainText, "1 <= 2", "1 <= 2"},
        {plainText, "a</>b", "a</>b"},
        {plainText, "a<", "a<"},
        {plainText, "<3 you>", ""},
        {plainText, "<a \"1><b '>' c>\"", "\""},
        {links, "<a \"1><a '>' href=h>L", "h|L| '>' href=h\n"},
        {plainText, "<svg:title>T</svg:title>U", "U"},
        {plainText, "<XHTML:P>a</xhtml:p>b", "a b"},
        {plainText, "a &nbsp; b", "a b"},
        {plainText, "a&shy;b", "ab"},
        {plainText, "a&#10;b&#xA0;c", "a b c"},
        {plainText,
         "a\xC2\xA0\xE2\x80\xA8 b\xE2\x80\x8B"
         "c",
         "a b\xE2\x80\x8B"
         "c"},
        {plainText, "\xFFok", "\xEF\xBF\xBDok"},
        {links, R"(<a title="x>y" href="h">L</a>)", "h|L| title=\"x>y\" href=\"h\"\n"},
        {links, R"(<a href="x&amp;y">One <i>two</i></a>)", "x&y|One two| href=\"x&amp;y\"\n"},
        {links, R"(<a name="n">x</a>)", ""},
        {links, R"(<a href="1">A<a href="2">B</a>)", "1|A| href=\"1\"\n2|B| href=\"2\"\n"},
        {links, R"(<a href="s"/>after)", "s|| href=\"s\"/\n"},
        {links, R"(<a href="e">open<p>end)", "e|open end| href=\"e\"\n"},
        {links, R"(</a><a href=u>x</p>y</a>)", "u|xy| href=u\n"},
        {href, " Href = 'v'", "v"},
        {href, " href", "(none)"},
        {href, " data-href=\"x\"", "(none)"},
        {href, " hrefx=\"x\" href=y", "y"},
        {href, " href=", ""},
        {href, " title=\"a href=in\" href=out", "in\""},
        {href, " href=\"open", "open"},
        {id, " id=a>b", "a"},
        {decode, "&amp;lt;", "&lt;"},
        {decode, "&AMP; &eacute; &Prime;&prime;", "&AMP; &eacute; \xE2\x80\xB3\xE2\x80\xB2"},
        {decode, "&#x41;&#X41;&#65;&#+65;", "AAAA"},
        {decode, "&#0;&#xD800;&#x110000;&#;&#x;&#4294967296;&#-65;",
         "&#0;&#xD800;&#x110000;&#;&#x;&#4294967296;&#-65;"},
        {decode, "&#x0000000041;", "A"},
        {decode, "&#x00000000041;", "&#x00000000041;"},
        {decode, "& amp;", "& amp;"},
        {decode, "&&amp;", "&&"},
        {decode, "&amp", "&amp"},
        {decode,
         "&\xCC\x81"
         "amp;",
         "&\xCC\x81"
         "amp;"},
        {decode, "&nbsp;&mdash;&euro;", " \xE2\x80\x94\xE2\x82\xAC"},
        {blocks, R"(<!DOCTYPE html [<!ENTITY a "b"> <!ATTLIST p x CDATA "y">]><p>T</p>)", "T"},
        {blocks, "<!DOCTYPE html><p>[T]</p>", "[T]"},
        {blocks, "<![if !IE]>A<![endif]>", "A"},
        {blocks, "<!DOCTYPE x [ open", ""},
        {blocks, R"(<p>a<span epub:type="pagebreak" title="4">4</span>b</p>)", "ab"},
        {blocks, R"(<p>a<SPAN EPUB:TYPE="x PageBreak">4<span>5</span>6</SPAN>b</p>)", "ab"},
        {blocks, R"(<p>a<span epub:type="pagebreaks">4</span></p>)", "a4"},
        {blocks, R"(<div role="doc-pagebreak">7</div><p>b</p>)", "b"},
        {blocks, R"(<hr epub:type="pagebreak"><p>b</p>)", "b"},
        {blocks, R"(<span epub:type="pagebreak"/>a)", "a"},
        {blocks, R"(<span epub:type="pagebreak">9<p>unclosed</p>)", "unclosed"},
        {contents,
         R"(<nav epub:type="landmarks"><a href="l">L</a></nav><nav epub:type="toc"><a href="t">T</a>)"
         R"(<nav><a href="inner">I</a></nav></nav><a href="after">A</a>)",
         "t|T\ninner|I\n"},
        {contents, R"(<nav role="doc-toc"><a href="t">T</a></nav>)", "t|T\n"},
        {contents, R"(<a href="o">O</a><nav epub:type="page-list"><a href="p">2</a></nav><nav><a href="u">U</a></nav>)",
         "o|O\nu|U\n"},
        {blocks, "", ""},
        {plainText, "", ""},
        {links, "", ""},
    };
    for (const MarkupCase& row : cases)
        EXPECT_EQ(answerOf(row.operation, row.input), row.expected)
            << static_cast<int>(row.operation) << " " << row.input;
}

TEST(BookHTML, TagsWithUnbalancedQuotesTakeLinearTime) {
    // Every tag's quote runs into the next one, so no tag has a ">" outside quotes: each ends at its first ">".
    const std::string tag = R"(<a "x>")";
    std::string document;
    while (document.size() < (8U << 20)) document += tag;
    const std::size_t tags = document.size() / tag.size();
    EXPECT_EQ(plainText(document), std::string(tags, '"'));
    const std::vector<Block> all = blocks(document);
    ASSERT_EQ(all.size(), 1U);
    EXPECT_EQ(all[0].text.size(), tags);
    EXPECT_TRUE(links(document).empty());
}

}  // namespace
}  // namespace tolvex::BookHTML
