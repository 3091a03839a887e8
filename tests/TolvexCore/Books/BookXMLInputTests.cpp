/*
 * Tests the steps that prepare XML before it is parsed: a guard that detects possible entity
 * declarations, a rewrite of declared single-byte code pages to UTF-8, and the reduction of
 * element names to local names. Each is a function from text to result, so the tests are tables
 * with one loop. The guard's inputs also go through a shared check that compares it with the
 * reader. Several rows sit right at the 200-byte edge where the search for the XML declaration
 * ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/Formats/BookXMLInput.hpp"
#include "support/BookXMLInput.hpp"

namespace tolvex::BookParsers {
namespace {

using namespace std::string_literals;

struct GuardCase {
    const char* what;
    std::string document;
    // True means "refuse", which also covers input the guard cannot follow to its end, such as an
    // unterminated comment or quote, though no entity is declared there.
    bool declares;
};

// Writes the FF FE mark and then each ASCII byte followed by a zero, so '<' becomes 3C 00 and a
// plain byte search for "<!DOCTYPE" finds nothing.
std::string utf16leWithMark(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    // The braces matter: they make a string of two characters, while parentheses would take `byte`
    // as a count of zeros.
    for (const char byte : ascii) bytes += std::string{byte, '\0'};
    return bytes;
}

// Whole comments are added until `size` is reached, so the result is slightly longer than asked
// and stays well-formed.
std::string commentsOnly(std::size_t size) {
    std::string document;
    while (document.size() < size) document += "<!-- a comment that fills the first mebibyte -->\n";
    return document + "<r/>";
}

TEST(BookXMLInput, TheGuardRefusesWhatMayDeclareEntitiesAndTheReaderAgrees) {
    // XML keywords are case-sensitive, so "<!entity" and "<!DocType" declare nothing. The rows
    // with a quoted '>' or a ']' inside a comment, instruction or literal hide the real end of the
    // doctype: stopping at the first such character would miss the entity after it.
    const std::vector<GuardCase> cases{
        {"declaration, comment, plain doctype", R"(<?xml version="1.0"?><!-- c --><!DOCTYPE html><html/>)", false},
        {"entity in the internal subset", R"(<!DOCTYPE r [<!ENTITY a "x">]><r>&a;</r>)", true},
        {"elements only", R"(<!DOCTYPE r [<!ELEMENT r ANY>]><r/>)", false},
        {"lower-case entity keyword", R"(<!DOCTYPE r [<!entity a "x">]><r/>)", false},
        {"mixed-case doctype", R"(<!DocType r [<!ENTITY a "x">]><r/>)", false},
        {"unterminated comment", "<!-- open <r/>", true},
        {"unterminated declaration", R"(<?xml version="1.0" <r/>)", true},
        {"unterminated doctype", "<!DOCTYPE r [<!ELEMENT r ANY>", true},
        {"unterminated quote in the doctype", R"(<!DOCTYPE r SYSTEM "a><r/>)", true},
        {"a MiB of comments in 2 MiB", commentsOnly(2 << 20), true},
        {"no markup", "plain text", false},
        {"empty", "", false},
        {"UTF-16 with a mark", utf16leWithMark(R"(<!DOCTYPE r [<!ENTITY a "x">]><r/>)"), true},
        {"'>' quoted before the subset", R"(<!DOCTYPE r SYSTEM "a>b" [<!ENTITY a "x">]><r/>)", true},
        {"']' in a comment of the subset", R"(<!DOCTYPE r [<!-- ] --><!ENTITY a "x">]><r/>)", true},
        {"']' in a processing instruction", R"(<!DOCTYPE r [<?pi ] ?><!ENTITY a "x">]><r/>)", true},
        {"']' in an attribute default", R"(<!DOCTYPE r [<!ATTLIST r a CDATA "]"><!ENTITY a "x">]><r/>)", true},
        {"'>' in an apostrophe literal", R"(<!DOCTYPE r SYSTEM 'a>' [<!ENTITY a "x">]><r/>)", true},
        {"parameter entity", R"(<!DOCTYPE r [<!ENTITY % p "x">]><r/>)", true},
    };
    for (const GuardCase& row : cases) {
        EXPECT_EQ(declaresEntities(row.document), row.declares) << row.what;
        // An empty string means no problem was found; otherwise the text says what went wrong and
        // appears in the failure.
        EXPECT_EQ(test::bookXMLInputProblem(row.document), "") << row.what;
    }
}

struct RewriteCase {
    const char* what;
    std::string document;
    // Empty stands for "comes back unchanged", so those rows need not repeat their document.
    std::string expected;
};

TEST(BookXMLInput, DeclaredCodePagesBecomeUTF8) {
    const std::string unchanged;
    const std::string pad(200, ' ');
    // The declaration's start `<?xml encoding="cp1251"` is 23 bytes, so 199 - 23 spaces put '?' at
    // byte 200 and '>' just after it, and the document stays as it is. With "?>" included it is 25
    // bytes, so 199 - 25 spaces put D0 at byte 200 and 9F beyond it. Both must still be converted,
    // each as its own windows-1251 character.
    const std::vector<RewriteCase> cases{
        {"windows-1251 in mixed case", "<?xml version=\"1.0\" encoding=\"Windows-1251\"?><p>\xCF\xF0\xE8</p>",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><p>При</p>"},
        {"cp1251", "<?xml encoding=\"cp1251\"?>\xC0", "<?xml encoding=\"utf-8\"?>А"},
        {"KOI8-R in apostrophes", "<?xml version='1.0' encoding='KOI8-R'?><p>\xF0\xD2\xC9</p>",
         "<?xml version='1.0' encoding=\"utf-8\"?><p>При</p>"},
        {"iso-8859-15 read as windows-1252", "<?xml encoding=\"ISO-8859-15\"?>\x80\xE9",
         "<?xml encoding=\"utf-8\"?>€é"},
        {"windows-1252 with spaces", "<?xml ENCODING = 'windows-1252' ?>\x93q\x94", "<?xml encoding=\"utf-8\" ?>“q”"},
        {"only the declaration rewritten", "<?xml encoding=\"cp1251\"?><a encoding='x'/>",
         "<?xml encoding=\"utf-8\"?><a encoding='x'/>"},
        {"end beyond 200 bytes", "<?xml encoding=\"cp1251\"" + pad + "?>\xC0", unchanged},
        {"'?>' straddling byte 200", "<?xml encoding=\"cp1251\"" + std::string(199 - 23, ' ') + "?>\xC0", unchanged},
        {"a character cut at byte 200", "<?xml encoding=\"cp1251\"?>" + std::string(199 - 25, ' ') + "\xD0\x9F",
         "<?xml encoding=\"utf-8\"?>" + std::string(199 - 25, ' ') + "Рџ"},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p>\xC0</p>", unchanged},
        {"no declaration", "<p>\xC0</p>", unchanged},
        {"a byte windows-1252 leaves undefined", "<?xml encoding=\"windows-1252\"?>a\x81", unchanged},
        {"empty", "", unchanged},
    };
    for (const RewriteCase& row : cases) {
        // For the empty document both sides are empty, so the shorthand gives the right answer
        // there too.
        const std::string& expected = row.expected.empty() ? row.document : row.expected;
        EXPECT_EQ(xmlAsUTF8(row.document), expected) << row.what;
    }
}

TEST(BookXMLInput, LocalNames) {
    // The name after the last colon is kept and lower-cased, beyond ASCII too. An empty last part
    // does not count: "a:" gives "a", and a lone ":" stays as it is.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a:b:c", "c"}, {"A", "a"}, {"dc:Title", "title"}, {"rootfile", "rootfile"}, {"a:", "a"},
        {":", ":"},     {"", ""},   {"opf:ÉLAN", "élan"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(localName(name), expected) << name;
}

}  // namespace
}  // namespace tolvex::BookParsers
