// Telling real encryption from font obfuscation, and finding the cover picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBBook.hpp"
#include "Books/Formats/EPUBProtection.hpp"
#include "Text/CaseMapping.hpp"
#include "support/BookEPUBInput.hpp"

namespace tolvex {
namespace {

// Both values go into the markup unescaped, so neither may hold a double quote, an ampersand or a
// less-than sign. The enc prefix gets its namespace from encryptionFile, which wraps these
// entries.
std::string encryptedData(const std::string& algorithm, const std::string& uri) {
    return R"(<enc:EncryptedData><enc:EncryptionMethod Algorithm=")" + algorithm +
           R"("/><enc:CipherData><enc:CipherReference URI=")" + uri + R"("/></enc:CipherData></enc:EncryptedData>)";
}

std::string encryptionFile(const std::string& body) {
    return R"(<?xml version="1.0"?><encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container" )"
           R"(xmlns:enc="http://www.w3.org/2001/04/xmlenc#">)" +
           body + "</encryption>";
}

const std::string idpfFonts = "http://www.idpf.org/2008/embedding";
const std::string adobeFonts = "http://ns.adobe.com/pdf/enc#RC";
// Plays the part of real encryption here: the parser must refuse it even where the encrypted
// target is a font file.
const std::string aes = "http://www.w3.org/2001/04/xmlenc#aes128-cbc";

TEST(EPUBProtection, TellsEncryptionFromFontObfuscation) {
    struct Case {
        std::string name;
        std::string encryption;
        bool protectedBook;
    };
    // Algorithms decide first: one that is not a font algorithm makes the book protected even when
    // its target is Fonts/b.otf, and a font algorithm leaves even x.xhtml unprotected. File
    // extensions matter when no algorithm is found: Fonts/A.TTF still passes as a font, but
    // Text/ch1.xhtml beside it means protection. XAlgorithm must not pass for Algorithm, or its
    // value aes would turn an entry with only a font into DRM. With neither an algorithm nor a URI
    // the answer is false.
    const std::vector<Case> cases{
        {"IDPF font obfuscation", encryptionFile(encryptedData(idpfFonts, "Fonts/a.otf")), false},
        {"Adobe font obfuscation", encryptionFile(encryptedData(adobeFonts, "Fonts/a.ttf")), false},
        {"single quotes, upper case",
         "<EncryptionMethod ALGORITHM = 'HTTP://WWW.IDPF.ORG/2008/EMBEDDING'/><CipherReference URI='x.xhtml'/>", false},
        {"a font and an AES cipher",
         encryptionFile(encryptedData(idpfFonts, "Fonts/a.otf") + encryptedData(aes, "Fonts/b.otf")), true},
        {"an empty algorithm", encryptionFile(encryptedData("", "Fonts/a.otf")), true},
        {"no algorithms, font URIs only", R"(<CipherReference URI="Fonts/A.TTF"/><x:r x:URI='b.woff2'/>)", false},
        {"no algorithms, a chapter URI", R"(<CipherReference URI="Fonts/A.TTF"/><r URI="Text/ch1.xhtml"/>)", true},
        {"an empty file", "", false},
        {"nothing to match", "<encryption>garbage</encryption>", false},
        {"a longer attribute name is no algorithm", R"(<m XAlgorithm="aes"/><r URI="a.otf"/>)", false},
        {"a value without quotes", R"(<m Algorithm=aes/><r URI="a.xhtml"/>)", true},
    };
    for (const Case& c : cases) EXPECT_EQ(BookParsers::epubEncryptionIsDRM(c.encryption), c.protectedBook) << c.name;
}

// The chapter is stored as plain readable text, so a refusal can only come from what
// encryption.xml says, not from a page that fails to read.
std::string protectedBook(const std::string& encryption) {
    return test::epubArchive({{"META-INF/container.xml", test::epubContainer("content.opf")},
                              {"META-INF/encryption.xml", encryption},
                              {"content.opf", test::epubPackageDocument(
                                                  "<dc:title>T</dc:title>",
                                                  R"(<item id="c" href="c.xhtml" media-type="application/xhtml+xml"/>)",
                                                  R"(<itemref idref="c"/>)")},
                              {"c.xhtml", test::xhtmlDocument("<p>Readable text.</p>")}});
}

TEST(EPUBProtection, ABookWithEncryptedContentIsRefusedBeforeAnythingElse) {
    const std::string fontsOnly = encryptionFile(encryptedData(idpfFonts, "Fonts/a.otf"));
    // The control: the same archive opens when only fonts are listed. Without it, a parser
    // refusing every book with an encryption.xml would pass the rest of the test.
    EXPECT_EQ(BookParsers::parse(protectedBook(fontsOnly), BookFormat::epub, "a.epub").paragraphs.at(0).text,
              "Readable text.");
    const BookParseError drm = BookParseError::drmProtected("Книга защищена DRM и не может быть прочитана.");
    // The second input names a chapter without any algorithm and ends in two bytes that are not
    // valid UTF-8; the broken encoding must not hide the URI.
    for (const std::string& encryption :
         {encryptionFile(encryptedData(aes, "c.xhtml")), std::string("<r URI=\"c.xhtml\"/>\xFF\xFE")}) {
        try {
            BookParsers::parse(protectedBook(encryption), BookFormat::epub, "a.epub");
            // Reached only if parse returned. The failure is not fatal, so the other input still
            // runs.
            ADD_FAILURE() << "read a protected book";
        } catch (const BookParseError& error) {
            EXPECT_EQ(error, drm);
        }
    }
    // Refused even without a package to read.
    try {
        // The archive has no container.xml and no package, so the DRM error can win only if
        // encryption.xml is examined before either is required. This calls the EPUB reader
        // directly instead of going through parse.
        BookParsers::epub(test::epubArchive({{"META-INF/encryption.xml", encryptionFile(encryptedData(aes, "x"))}}),
                          "F");
        ADD_FAILURE() << "read a protected book";
    } catch (const BookParseError& error) {
        EXPECT_EQ(error, drm);
    }
}

std::string imageItem(const std::string& id, const std::string& href, const std::string& type = "image/jpeg",
                      const std::string& rest = {}) {
    // The space after the media type keeps the extra attributes in rest, such as properties, apart
    // from the one before them.
    return R"(<item id=")" + id + R"(" href=")" + href + R"(" media-type=")" + type + R"(" )" + rest + "/>";
}

TEST(EPUBProtection, FindsTheCoverPicture) {
    struct Case {
        std::string name;
        std::string metadata;
        std::string manifest;
        // The path counted from the archive root, not from the package's folder; nullopt when no
        // cover is to be found.
        std::optional<std::string> cover;
    };
    // Three sources are tried in turn: the cover-image property, the cover meta, then images with
    // cover in the id or href. The property takes the first item in manifest order, so z beats a,
    // while the last source takes the lowest id, so a-cover beats image-cover although it is
    // listed later. An item named by the meta is accepted even as application/octet-stream, but
    // the search by name skips the XHTML page whose id is cover.
    const std::vector<Case> cases{
        {"the cover-image property before the meta", R"(<meta name="cover" content="img1"/>)",
         imageItem("img1", "one.jpg") + imageItem("c", "Images/c.png", "image/png", R"(properties="Cover-Image svg")"),
         "OEBPS/Images/c.png"},
        {"the first of two cover-image items", "",
         imageItem("z", "z.jpg", "image/jpeg", R"(properties="cover-image")") +
             imageItem("a", "a.jpg", "image/jpeg", R"(properties="cover-image")"),
         "OEBPS/z.jpg"},
        {"the meta naming an item", R"(<meta name="COVER" content=" img1 "/>)",
         imageItem("a-cover", "a.png") + imageItem("img1", "pic.jpg", "application/octet-stream"), "OEBPS/pic.jpg"},
        {"the meta naming no item: the lowest cover id", R"(<meta name="cover" content="nothing"/>)",
         imageItem("image-cover", "x.jpg") + imageItem("a-cover", "y.png", "image/png"), "OEBPS/y.png"},
        {"an empty meta, then one naming an item",
         R"(<meta name="cover" content=" "/><meta name="cover" content="i"/>)", imageItem("i", "i.gif"), "OEBPS/i.gif"},
        {"the first of two metas", R"(<meta name="cover" content="i"/><meta name="cover" content="j"/>)",
         imageItem("j", "j.gif") + imageItem("i", "i.gif"), "OEBPS/i.gif"},
        {"cover in the href of an image, never a page", "",
         imageItem("cover", "cover.xhtml", "application/xhtml+xml") + imageItem("p2", "Pics/Cover.JPG", "IMAGE/JPEG"),
         "OEBPS/Pics/Cover.JPG"},
        {"a climbing href", "", imageItem("cover", "../Images/cover.jpg"), "Images/cover.jpg"},
        {"an href that does not resolve", "", imageItem("cover", "http://x/cover.jpg"), std::nullopt},
        {"no image named cover", "", imageItem("pic", "pic.jpg"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The package lies in OEBPS, so hrefs resolve against that folder: one.jpg becomes
        // OEBPS/one.jpg, and ../Images/cover.jpg climbs to Images/cover.jpg.
        test::EPUBMembers members{{"META-INF/container.xml", test::epubContainer("OEBPS/content.opf")},
                                  {"OEBPS/content.opf", test::epubPackageDocument(c.metadata, c.manifest, "")}};
        BookZip without(test::epubArchive(members));
        // Holds for the cases with an expected cover too: naming a picture in the manifest is not
        // enough, its member must exist.
        EXPECT_EQ(BookParsers::epubCoverPath(without), std::nullopt) << "a cover that is not in the archive";
        // The picture in the archive, under its own name or in another letter case.
        for (const bool otherCase : {false, true}) {
            // A fresh copy for each round. If the exact name from the first round stayed in, the
            // lower-case round would find it and prove nothing.
            test::EPUBMembers withPicture = members;
            if (c.cover) withPicture.emplace_back(otherCase ? text::lowercased(*c.cover) : *c.cover, "picture");
            BookZip zip(test::epubArchive(withPicture));
            // The result keeps the manifest's spelling: with the member stored as
            // oebps/images/c.png the answer is still OEBPS/Images/c.png.
            EXPECT_EQ(BookParsers::epubCoverPath(zip), c.cover);
        }
    }
    // A member called cover.jpg is not taken for the cover by its name alone; without a package
    // there is no manifest to name it.
    BookZip withoutPackage(test::epubArchive({{"cover.jpg", "x"}}));
    EXPECT_EQ(BookParsers::epubCoverPath(withoutPackage), std::nullopt);
}

}  // namespace
}  // namespace tolvex
