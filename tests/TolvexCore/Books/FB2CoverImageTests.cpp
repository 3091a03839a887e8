#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Books/BookXMLReader.hpp"
#include "Books/FB2Book.hpp"
#include "Books/FB2CoverDelegate.hpp"
#include "Text/Base64.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex {
namespace {

// An FB2 document whose title-info holds `coverpage` and whose binaries follow the body.
std::string coverDocument(const std::string& coverpage, const std::string& binaries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><FictionBook xmlns:l=\"http://www.w3.org/1999/xlink\">"
           "<description><title-info><book-title>Т</book-title>" +
           coverpage + "</title-info></description><body><p>Текст</p></body>" + binaries + "</FictionBook>";
}

std::string binary(const std::string& id, const std::string& bytes, const std::string& type = "image/jpeg") {
    const std::string typeAttribute = type.empty() ? "" : " content-type=\"" + type + "\"";
    return "<binary id=\"" + id + "\"" + typeAttribute + ">" + text::encodeBase64(bytes) + "</binary>";
}

std::string coverPage(const std::string& link) { return "<coverpage><image l:href=\"" + link + "\"/></coverpage>"; }

// Base64 of `bytes` in lines of 76 letters, as FB2 writers wrap it.
std::string wrapped(const std::string& bytes) {
    const std::string encoded = text::encodeBase64(bytes);
    std::string lines = "\n";
    for (std::size_t at = 0; at < encoded.size(); at += 76) lines += encoded.substr(at, 76) + "\r\n";
    return lines;
}

struct CoverCase {
    std::string name;
    std::string data;
    std::optional<std::string> cover;
};

std::vector<CoverCase> coverCases() {
    const std::string png = "\x89PNG\r\n\x1a\n picture";
    // Base64 text just past the cap of one binary.
    const std::string huge(BookParsers::FB2CoverDelegate::maxBinaryBytes / 4 * 3 + 3, 'x');
    const std::string named =
        coverDocument(coverPage("#cover.jpg"), binary("first", "first") + binary("cover.jpg", png));
    return {
        {"the binary the cover page names", named, png},
        {"zipped", test::ZipArchive{.members = {test::deflatedMember("b.fb2", named)}}.bytes(), png},
        {"a name that matches no binary gives the first picture",
         coverDocument(coverPage("#missing"), binary("a", "A") + binary("b", "B")), "A"},
        {"no cover page gives the first picture", coverDocument("", binary("a", "A") + binary("b", "B")), "A"},
        {"another kind than a picture is never taken, one without a kind is",
         coverDocument(coverPage("#c"), binary("c", "C", "application/octet-stream") + binary("d", "D", "")), "D"},
        {"the kind is told in any case", coverDocument(coverPage("#c"), binary("c", "C", "IMAGE/PNG")), "C"},
        {"a link of another prefix, written with spaces and without #",
         coverDocument("<coverpage><image xlink:HREF=\"  c \n\"/></coverpage>", binary("a", "A") + binary("c", "C")),
         "C"},
        {"an image without a usable link leaves the choice to a later one",
         coverDocument("<coverpage><image l:href=\"#\"/><image alt=\"x\"/><image l:href=\"#b\"/></coverpage>",
                       binary("a", "A") + binary("b", "B")),
         "B"},
        {"an image outside the cover page names nothing",
         coverDocument("<annotation><image l:href=\"#b\"/></annotation>", binary("a", "A") + binary("b", "B")), "A"},
        {"line breaks every 76 letters",
         coverDocument(
             coverPage("#c"),
             "<binary id=\"c\">" + wrapped(png + png + png + png + png + png + png + png + png + png) + "</binary>"),
         png + png + png + png + png + png + png + png + png + png},
        {"a blank id is passed over", coverDocument("", "<binary id=\"  \">QQ==</binary>" + binary("b", "B")), "B"},
        {"an id is read trimmed", coverDocument(coverPage("#c"), "<binary id=\" c \">Qw==</binary>"), "C"},
        {"an oversized cover gives the first picture",
         coverDocument(coverPage("#c"), binary("a", "A") + binary("c", huge)), "A"},
        {"an oversized first picture gives a later one",
         coverDocument("", binary("a", huge) + binary("b", "B") + binary("c", "C")), "B"},
        {"text at the cap is still taken",
         coverDocument(coverPage("#c"),
                       "<binary id=\"c\">" +
                           text::encodeBase64(std::string(BookParsers::FB2CoverDelegate::maxBinaryBytes / 4 * 3, 'y')) +
                           "</binary>"),
         std::string(BookParsers::FB2CoverDelegate::maxBinaryBytes / 4 * 3, 'y')},
        {"no picture at all", coverDocument(coverPage("#c"), binary("c", "C", "text/plain")), std::nullopt},
        {"an empty binary is no picture", coverDocument(coverPage("#c"), "<binary id=\"c\"></binary>"), std::nullopt},
        {"text that is not base64", coverDocument(coverPage("#c"), "<binary id=\"c\">QQ=QQ</binary>"), std::nullopt},
        {"malformed XML keeps what was read before the break",
         coverDocument("", binary("a", "A") + "<binary id=\"b\">Qg==</binary><broken"), "A"},
        {"a document that declares entities",
         "<!DOCTYPE FictionBook [<!ENTITY e \"QQ==\">]>" + coverDocument("", "<binary id=\"a\">&e;</binary>"),
         std::nullopt},
        {"an unreadable archive", "PK\x03\x04 broken", std::nullopt},
        {"an archive without members", test::ZipArchive{}.bytes(), std::nullopt},
    };
}

TEST(FB2CoverImage, PrefersTheNamedPictureAndFallsBackToTheFirst) {
    for (const CoverCase& c : coverCases()) EXPECT_EQ(BookParsers::fb2CoverImage(c.data), c.cover) << c.name;
}

// Once the named picture is complete nothing after it is read: not even a break in the XML.
TEST(FB2CoverImage, StopsReadingAfterTheNamedPicture) {
    const std::string document =
        coverDocument(coverPage("#c"), binary("c", "C") + "<binary id=\"d\">RA==</binary><broken");
    BookParsers::FB2CoverDelegate delegate;
    EXPECT_EQ(BookParsers::readXML(document, delegate), BookParsers::XMLReadEnd::stopped);
    EXPECT_EQ(delegate.coverText(), "Qw==");
    BookParsers::FB2CoverDelegate unnamed;
    EXPECT_EQ(BookParsers::readXML(coverDocument("", binary("c", "C") + "<broken"), unnamed),
              BookParsers::XMLReadEnd::malformed);
}

}  // namespace
}  // namespace tolvex
