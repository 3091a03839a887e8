/*
 * Runs the XML reader on small documents and compares the events it sends with an expected log,
 * together with the way reading ended. The reader calls a receiver for each element start, text
 * and element end, and the receiver's answer decides whether it goes on. Events sent before an
 * error or a stop remain with the receiver, so both the log and the end value are checked. The
 * later tests cover input size, entity declarations and code pages.
 */
#include <gtest/gtest.h>

#include <string>

#include "Books/Formats/BookXMLReader.hpp"
#include "support/BookXMLInput.hpp"

namespace tolvex::BookParsers {
namespace {

using test::XMLEventLog;

TEST(BookXMLReader, NamesAndAttributesArriveAsWritten) {
    XMLEventLog log;
    const std::string document = R"(<?xml version="1.0"?><opf:package xmlns:opf="urn:x" opf:Version="3">)"
                                 R"(<dc:Title>T &amp; U</dc:Title></opf:package>)";
    EXPECT_EQ(readXML(document, log), XMLReadEnd::finished);
    // Prefixes and letter case are kept, and the namespace declaration arrives as an ordinary
    // attribute. `&amp;` is already resolved in the text.
    EXPECT_EQ(log.log, "<opf:package xmlns:opf=urn:x opf:Version=3>\n<dc:Title>\nT & U\n</dc:Title>\n</opf:package>\n");
}

// Looks up three fixed names at each element start and keeps the answers, so after reading they
// describe the last element started. The tests use documents with a single element.
class AttributeLookup final : public XMLReceiver {
public:
    XMLNext elementStarted(std::string_view, const XMLAttributes& attributes) override {
        count = attributes.count();
        version = copied(attributes.value("opf:Version"));
        plain = copied(attributes.value("version"));
        // The last name of the million-attribute document; in other documents it is simply absent.
        last = copied(attributes.value("a999999"));
        return XMLNext::goOn;
    }
    XMLNext charactersFound(std::string_view) override { return XMLNext::goOn; }
    XMLNext elementEnded(std::string_view) override { return XMLNext::goOn; }

    std::size_t count = 0;
    std::optional<std::string> version, plain, last;

private:
    // A string_view does not own its bytes, so the value is copied to remain valid after the
    // callback returns. An absent attribute stays nullopt, distinct from an empty value.
    static std::optional<std::string> copied(std::optional<std::string_view> value) {
        return value ? std::optional<std::string>(*value) : std::nullopt;
    }
};

TEST(BookXMLReader, AttributesAreLookedUpExactly) {
    AttributeLookup lookup;
    EXPECT_EQ(readXML(R"(<p opf:Version="3" Version="4"/>)", lookup), XMLReadEnd::finished);
    EXPECT_EQ(lookup.count, 2U);
    EXPECT_EQ(lookup.version, "3");
    // "version" matches neither "opf:Version" by its local part nor "Version" by ignoring case.
    EXPECT_EQ(lookup.plain, std::nullopt);
}

TEST(BookXMLReader, AMillionAttributesInOneTagAreRead) {
    std::string document = "<r";
    // Names run from a0 to a999999, each different, since a repeated attribute name would make the
    // document malformed.
    for (int index = 0; index < 1'000'000; ++index) document += " a" + std::to_string(index) + "=\"x\"";
    document += "/>";
    AttributeLookup lookup;
    EXPECT_EQ(readXML(document, lookup), XMLReadEnd::finished);
    EXPECT_EQ(lookup.count, 1'000'000U);
    EXPECT_EQ(lookup.last, "x");
}

TEST(BookXMLReader, TheReceiverCanStopIt) {
    // The log asks to stop after its second event, which is the start of `<b/>`.
    XMLEventLog log(2);
    // An empty element's end would come right after its start: a stop between them holds too.
    EXPECT_EQ(readXML("<a><b/>text<c/></a>", log), XMLReadEnd::stopped);
    // No `</b>` appears: the stop takes effect before the end that the same tag implies.
    EXPECT_EQ(log.log, "<a>\n<b>\n");
}

TEST(BookXMLReader, MalformedXMLEndsAtTheErrorKeepingWhatCameBefore) {
    // The DTD named in the doctype row is not loaded, so `&nbsp;` is undefined and reading ends
    // there after "a". An empty document is malformed because it has no root element, and "<a>"
    // because its element is never closed.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<a>one<b>two</a>three", "<a>\none\n<b>\ntwo\n"},
        {"<a>x&y;z</a>", "<a>\nx\n"},
        {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">)"
         "<html>a&nbsp;b</html>",
         "<html>\na\n"},
        {"", ""},
        {"<a>", "<a>\n"},
    };
    for (const auto& [document, expected] : cases) {
        XMLEventLog log;
        EXPECT_EQ(readXML(document, log), XMLReadEnd::malformed) << document;
        EXPECT_EQ(log.log, expected) << document;
    }
}

TEST(BookXMLReader, AnEntityDeclarationStopsItBeforeAnyExpansion) {
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)";
    // Nine levels, each holding ten references to the one below: lol1 is 10 copies of "lol", lol2
    // is 100, and lol9 would be a billion, about 3 GB of text.
    for (int level = 1; level < 10; ++level) {
        const std::string previous = level == 1 ? "lol" : "lol" + std::to_string(level - 1);
        laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int copy = 0; copy < 10; ++copy) laughs += "&" + previous + ";";
        laughs += "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";
    XMLEventLog unguarded;
    // Called first without the guard, so the reader itself has to stop at the declaration. The
    // empty log shows that it stopped before the root element.
    EXPECT_EQ(readXMLUnguarded(laughs, unguarded), XMLReadEnd::declaresEntities);
    EXPECT_EQ(unguarded.log, "");
    XMLEventLog guarded;
    // With the guard in front the result is the same, so a caller sees one answer whichever of the
    // two stops the document.
    EXPECT_EQ(readXML(laughs, guarded), XMLReadEnd::declaresEntities);
    EXPECT_EQ(guarded.log, "");
}

TEST(BookXMLReader, DeclaredSingleByteCodePagesAreRead) {
    XMLEventLog cyrillic;
    EXPECT_EQ(readXML("<?xml version=\"1.0\" encoding=\"windows-1251\"?><p a=\"\xC0\">\xCF\xF0\xE8</p>", cyrillic),
              XMLReadEnd::finished);
    // The attribute value is converted as well as the text: byte C0 becomes the Cyrillic А.
    EXPECT_EQ(cyrillic.log, "<p a=А>\nПри\n</p>\n");
    XMLEventLog koi8;
    EXPECT_EQ(readXML("<?xml version=\"1.0\" encoding=\"KOI8-R\"?><p>\xF0\xD2\xC9</p>", koi8), XMLReadEnd::finished);
    EXPECT_EQ(koi8.log, "<p>\nПри\n</p>\n");
    XMLEventLog western;
    EXPECT_EQ(readXML("<?xml version=\"1.0\" encoding=\"windows-1252\"?><p>\x93q\x94 \x81</p>", western),
              XMLReadEnd::malformed);
    // Byte 81 has no character in windows-1252, so reading ends there, but the text in front of it
    // has already been delivered.
    EXPECT_EQ(western.log, "<p>\n“q” \n");
    // A code page that does not keep ASCII as it is would show the reader markup the guard never saw.
    XMLEventLog ebcdic;
    // "<r>x</r>" in EBCDIC.
    EXPECT_EQ(readXML("<?xml version=\"1.0\" encoding=\"IBM037\"?>\x4C\x99\x6E\xA7\x4C\x61\x99\x6E", ebcdic),
              XMLReadEnd::malformed);
    // Nothing is delivered, not even the first tag, so the code page is refused before its bytes
    // are taken as markup.
    EXPECT_EQ(ebcdic.log, "");
    XMLEventLog unknown;
    // An unknown code page name ends reading as malformed; it is not read as if it were UTF-8.
    EXPECT_EQ(readXML("<?xml version=\"1.0\" encoding=\"no-such-code-page\"?><p>x</p>", unknown),
              XMLReadEnd::malformed);
}

}  // namespace
}  // namespace tolvex::BookParsers
