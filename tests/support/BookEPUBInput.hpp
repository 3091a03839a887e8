#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Books/BookParseError.hpp"
#include "Books/Formats/BookParsers.hpp"
#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBProtection.hpp"
#include "support/BookInvariants.hpp"
#include "support/BookPlainInput.hpp"
#include "support/ZipWriter.hpp"

namespace tolvex::test {

using EPUBMembers = std::vector<std::pair<std::string, std::string>>;

// An EPUB archive of stored members: "mimetype" first, then `members` in order.
inline std::string epubArchive(const EPUBMembers& members) {
    ZipArchive archive;
    archive.members.push_back(storedMember("mimetype", "application/epub+zip"));
    for (const auto& [name, content] : members) archive.members.push_back(storedMember(name, content));
    return archive.bytes();
}

inline std::string epubContainer(std::string_view packagePath) {
    return R"(<?xml version="1.0"?><container xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>)"
           R"(<rootfile full-path=")" +
           std::string(packagePath) + R"(" media-type="application/oebps-package+xml"/></rootfiles></container>)";
}

// A package document with the given metadata, manifest items and spine itemrefs (and anything after the spine).
inline std::string epubPackageDocument(std::string_view metadata, std::string_view manifest, std::string_view spine,
                                       std::string_view after = {}) {
    return R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0">)"
           R"(<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">)" +
           std::string(metadata) + "</metadata><manifest>" + std::string(manifest) + "</manifest><spine>" +
           std::string(spine) + "</spine>" + std::string(after) + "</package>";
}

inline std::string xhtmlDocument(std::string_view body) {
    return R"(<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>t</title></head><body>)" +
           std::string(body) + "</body></html>";
}

// The name of the spine document `index` of the alias-bomb EPUB.
inline std::string epubAliasName(std::size_t index) { return "t/" + std::to_string(index) + ".xhtml"; }

// An EPUB whose spine names 50,000 documents, all but two of them names of one member that inflates one byte past
// the member cap: without the total budget, hours of inflating.
inline std::string epubAliasBomb() {
    ZipArchive archive{
        .members = {deflatedMember(epubAliasName(0),
                                   std::string(static_cast<std::size_t>(BookZip::defaultMaxEntryBytes + 1), '\0'))}};
    const ZipMember bomb = archive.members.front();
    for (std::size_t index = 1; index + 2 < BookZip::maxEntries; ++index) {
        archive.members.push_back(ZipMember{.name = epubAliasName(index),
                                            .method = 8,
                                            .compressedSize = static_cast<std::uint32_t>(bomb.data.size()),
                                            .uncompressedSize = bomb.uncompressedSize,
                                            .localHeaderOffset = 0,
                                            .writeLocal = false});
    }
    std::string manifest;
    std::string spine;
    for (std::size_t index = 0; index < BookZip::maxEntries; ++index) {
        const std::string id = "i" + std::to_string(index);
        manifest += R"(<item id=")" + id + R"(" href=")" + epubAliasName(index) + R"("/>)";
        spine += R"(<itemref idref=")" + id + R"("/>)";
    }
    archive.members.push_back(storedMember("META-INF/container.xml", epubContainer("content.opf")));
    archive.members.push_back(
        storedMember("content.opf", epubPackageDocument("<dc:title>Bomb</dc:title>", manifest, spine)));
    return archive.bytes();
}

// The fixed members the assembling mode of the EPUB fuzz target puts its pieces into, in order: the package, the
// NCX, the navigation document, the encryption file, then chapters.
inline std::string epubFuzzMemberName(std::size_t piece) {
    switch (piece) {
        case 0:
            return "OEBPS/content.opf";
        case 1:
            return "OEBPS/toc.ncx";
        case 2:
            return "OEBPS/nav.xhtml";
        case 3:
            return "META-INF/encryption.xml";
        default:
            return "OEBPS/c" + std::to_string(piece - 4) + ".xhtml";
    }
}

// The pieces of `input` between 0xFF bytes as the members of an EPUB whose container names OEBPS/content.opf.
inline std::string epubFromPieces(std::string_view input) {
    EPUBMembers members{{"META-INF/container.xml", epubContainer("OEBPS/content.opf")}};
    for (std::size_t piece = 0; piece < 16; ++piece) {
        const std::size_t end = std::min(input.find('\xFF'), input.size());
        members.emplace_back(epubFuzzMemberName(piece), std::string(input.substr(0, end)));
        if (end == input.size()) break;
        input.remove_prefix(end + 1);
    }
    return epubArchive(members);
}

// What is wrong with how the EPUB reader took one input of its fuzz target, or empty when nothing is: an odd first
// byte assembles an EPUB from the rest's pieces (so mutations reach the XML and the markup), an even one takes the
// rest as the archive. The entry must give a book of the finished shape or one of the readers' errors, and the
// cover lookup must answer a normalised path or nothing.
inline std::string bookEPUBInputProblem(std::string_view input) {
    if (input.empty()) return {};
    const std::string archive =
        static_cast<unsigned char>(input[0]) % 2 == 1 ? epubFromPieces(input.substr(1)) : std::string(input.substr(1));
    const SilentLanguageRecognizer recognizer;
    try {
        const std::string broken =
            brokenBookInvariant(BookParsers::parse(archive, BookFormat::epub, "input.epub", recognizer));
        if (!broken.empty()) return broken;
    } catch (const BookParseError& error) {
        if (error.kind() == BookParseError::Kind::unsupportedFormat)
            return "unexpected error: " + error.errorDescription();
    }
    try {
        BookZip zip(archive);
        const std::optional<std::string> cover = BookParsers::epubCoverPath(zip);
        if (cover && BookZip::normalizePath(*cover) != cover) return "cover path not normalised: " + *cover;
    } catch (const BookParseError&) {
        // The archive was refused above as well.
    }
    return {};
}

}  // namespace tolvex::test
