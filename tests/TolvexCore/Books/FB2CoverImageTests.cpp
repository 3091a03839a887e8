/*
 * Checks which picture of an FB2 document becomes its cover, by building small documents in memory
 * and comparing the bytes that come back. The helpers nest: coverPage and coverBinary give
 * fragments, coverDocument wraps them into a whole document, and coverCases pairs such documents
 * with the expected bytes. One test runs that table through fb2CoverImage. The other drives
 * FB2CoverDelegate through readXML, to see why reading ended and which base64 text was collected.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Books/Formats/BookXMLReader.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "Books/Formats/FB2CoverDelegate.hpp"
#include "Text/Base64.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex {
namespace {

// An FB2 document whose title-info holds `coverpage` and whose binaries follow the body.
std::string coverDocument(const std::string& coverpage, const std::string& binaries) {
    // The prefix `l` is declared here, so the l:href of coverPage is a bound name. The row that
    // writes xlink:HREF uses a prefix this root does not declare, and its link must be followed
    // all the same.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\">"
           "<description><title-info><book-title>Т</book-title>" +
           coverpage + "</title-info></description><body><p>Текст</p></body>" + binaries + "</FictionBook>";
}

// An empty `type` leaves the content-type attribute out altogether instead of writing it with no
// value. The row about a binary without a kind depends on this.
std::string coverBinary(const std::string& id, const std::string& bytes, const std::string& type = "image/jpeg") {
    const std::string typeAttribute = type.empty() ? "" : " content-type=\"" + type + "\"";
    return "<binary id=\"" + id + "\"" + typeAttribute + ">" + text::encodeBase64(bytes) + "</binary>";
}

// `link` goes in as it stands, so a caller that wants a local reference writes the leading #
// itself.
std::string coverPage(const std::string& link) { return "<coverpage><image l:href=\"" + link + "\"/></coverpage>"; }

// Base64 of `bytes` in lines of 76 letters, as FB2 writers wrap it.
std::string base64Lines(const std::string& bytes) {
    const std::string encoded = text::encodeBase64(bytes);
    std::string lines = "\n";
    // The last line may be shorter than 76 letters, since substr stops at the end of the text, but
    // it gets its line break too. The element's text therefore has white space before, between and
    // after the letters.
    for (std::size_t at = 0; at < encoded.size(); at += 76) lines += encoded.substr(at, 76) + "\r\n";
    return lines;
}

struct CoverCase {
    std::string name;
    std::string data;
    // nullopt stands for a document that gives no cover.
    std::optional<std::string> cover;
};

std::vector<CoverCase> coverCases() {
    // Sixteen bytes, with a CR, line feeds and a byte above 0x7F among them. Ten copies are 160
    // bytes, or 216 base64 letters, so the row about line breaks gets lines of 76, 76 and 64
    // letters.
    const std::string png = "\x89PNG\r\n\x1a\n picture";
    // Base64 text just past the cap of one binary.
    const std::string huge(BookParsers::FB2CoverDelegate::maxBinaryBytes / 4 * 3 + 3, 'x');
    // The named binary comes second, so the fallback to the first picture would give "first" and
    // the row would fail.
    const std::string named =
        coverDocument(coverPage("#cover.jpg"), coverBinary("first", "first") + coverBinary("cover.jpg", png));
    // The cap counts base64 letters. cap / 4 * 3 bytes encode to cap / 4 * 4 letters, which is
    // never above the cap, and the three bytes more in `huge` add a group of four letters that
    // passes it.
    return {
        {"the binary the cover page names", named, png},
        {"zipped", test::ZipArchive{.members = {test::deflatedMember("b.fb2", named)}}.bytes(), png},
        {"a name that matches no binary gives the first picture",
         coverDocument(coverPage("#missing"), coverBinary("a", "A") + coverBinary("b", "B")), "A"},
        {"no cover page gives the first picture", coverDocument("", coverBinary("a", "A") + coverBinary("b", "B")),
         "A"},
        {"another kind than a picture is never taken, one without a kind is",
         coverDocument(coverPage("#c"), coverBinary("c", "C", "application/octet-stream") + coverBinary("d", "D", "")),
         "D"},
        {"the kind is told in any case", coverDocument(coverPage("#c"), coverBinary("c", "C", "IMAGE/PNG")), "C"},
        {"a link of another prefix, written with spaces and without #",
         coverDocument("<coverpage><image xlink:HREF=\"  c \n\"/></coverpage>",
                       coverBinary("a", "A") + coverBinary("c", "C")),
         "C"},
        {"an image without a usable link leaves the choice to a later one",
         coverDocument("<coverpage><image l:href=\"#\"/><image alt=\"x\"/><image l:href=\"#b\"/></coverpage>",
                       coverBinary("a", "A") + coverBinary("b", "B")),
         "B"},
        {"an image outside the cover page names nothing",
         coverDocument("<annotation><image l:href=\"#b\"/></annotation>",
                       coverBinary("a", "A") + coverBinary("b", "B")),
         "A"},
        {"line breaks every 76 letters",
         coverDocument(coverPage("#c"), "<binary id=\"c\">" +
                                            base64Lines(png + png + png + png + png + png + png + png + png + png) +
                                            "</binary>"),
         png + png + png + png + png + png + png + png + png + png},
        {"a blank id is passed over", coverDocument("", "<binary id=\"  \">QQ==</binary>" + coverBinary("b", "B")),
         "B"},
        {"an id is read trimmed", coverDocument(coverPage("#c"), "<binary id=\" c \">Qw==</binary>"), "C"},
        {"an oversized cover gives the first picture",
         coverDocument(coverPage("#c"), coverBinary("a", "A") + coverBinary("c", huge)), "A"},
        {"an oversized first picture gives a later one",
         coverDocument("", coverBinary("a", huge) + coverBinary("b", "B") + coverBinary("c", "C")), "B"},
        {"text at the cap is still taken",
         coverDocument(coverPage("#c"),
                       "<binary id=\"c\">" +
                           text::encodeBase64(std::string(BookParsers::FB2CoverDelegate::maxBinaryBytes / 4 * 3, 'y')) +
                           "</binary>"),
         std::string(BookParsers::FB2CoverDelegate::maxBinaryBytes / 4 * 3, 'y')},
        {"no picture at all", coverDocument(coverPage("#c"), coverBinary("c", "C", "text/plain")), std::nullopt},
        {"an empty binary is no picture", coverDocument(coverPage("#c"), "<binary id=\"c\"></binary>"), std::nullopt},
        {"text that is not base64", coverDocument(coverPage("#c"), "<binary id=\"c\">QQ=QQ</binary>"), std::nullopt},
        {"malformed XML keeps what was read before the break",
         coverDocument("", coverBinary("a", "A") + "<binary id=\"b\">Qg==</binary><broken"), "A"},
        {"a document that declares entities",
         "<!DOCTYPE FictionBook [<!ENTITY e \"QQ==\">]>" + coverDocument("", "<binary id=\"a\">&e;</binary>"),
         std::nullopt},
        {"an unreadable archive", "PK\x03\x04 broken", std::nullopt},
        {"an archive without members", test::ZipArchive{}.bytes(), std::nullopt},
    };
}

TEST(FB2CoverImage, PrefersTheNamedPictureAndFallsBackToTheFirst) {
    // The optionals are compared whole, so a missing cover and an empty one would not pass for
    // each other.
    for (const CoverCase& c : coverCases()) EXPECT_EQ(BookParsers::fb2CoverImage(c.data), c.cover) << c.name;
}

// Once the named picture is complete nothing after it is read: not even a break in the XML.
TEST(FB2CoverImage, StopsReadingAfterTheNamedPicture) {
    // The tag left open at the end makes the document malformed, so a reader that went on past the
    // named picture would report malformed instead of stopped.
    const std::string document =
        coverDocument(coverPage("#c"), coverBinary("c", "C") + "<binary id=\"d\">RA==</binary><broken");
    BookParsers::FB2CoverDelegate delegate;
    EXPECT_EQ(BookParsers::readXML(document, delegate), BookParsers::XMLReadEnd::stopped);
    // The delegate holds the text still encoded: "C" is the byte 0x43, which is Qw== in base64.
    EXPECT_EQ(delegate.coverText(), "Qw==");
    // With no cover page a complete first binary does not end the reading, so the reader gets as
    // far as the break.
    BookParsers::FB2CoverDelegate unnamed;
    EXPECT_EQ(BookParsers::readXML(coverDocument("", coverBinary("c", "C") + "<broken"), unnamed),
              BookParsers::XMLReadEnd::malformed);
}

}  // namespace
}  // namespace tolvex
