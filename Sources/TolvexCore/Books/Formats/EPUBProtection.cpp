/*
 * Answers two questions about an EPUB: whether its encryption text means real protection, and
 * which archive member is its cover. The first works on the raw text with a regular expression,
 * without an XML reader, and judges by algorithms, looking at URIs only when no algorithm is
 * given. The second reads the package, lets coverItem choose one manifest item and then checks
 * that the archive holds it. Attribute values are lower-cased before comparison, so the constants
 * here must be lower case too.
 */
#include "Books/Formats/EPUBProtection.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "Books/Formats/BookZip.hpp"
#include "Books/Formats/EPUBPackage.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Regex.hpp"

namespace tolvex::BookParsers {

namespace {

// Matched as parts of the algorithm's name, so whatever stands before or after them does not
// matter.
constexpr std::array<std::string_view, 2> obfuscationAlgorithms = {"idpf.org/2008/embedding",
                                                                   "ns.adobe.com/pdf/enc#rc"};
constexpr std::array<std::string_view, 6> fontEndings = {".ttf", ".otf", ".ttc", ".eot", ".woff", ".woff2"};

// The values of every attribute `name` anywhere in the text (a prefixed name too), lower-cased, in order.
std::vector<std::string> encryptionAttributeValues(std::string_view encryption, std::string_view name) {
    std::vector<std::string> found;
    try {
        // The word boundary also holds after a colon, which lets prefixed names match. Group 1 is
        // the value in double quotes, group 2 the one in single quotes; just one of them takes
        // part in a match.
        const text::Regex pattern("\\b" + std::string(name) + R"re(\s*=\s*(?:"([^"]*)"|'([^']*)'))re",
                                  text::RegexOption::caseInsensitive);
        for (const text::RegexMatch& match : pattern.allMatches(encryption))
            found.push_back(text::lowercased(match.groups[1] ? match.text(1) : match.text(2)));
    } catch (const text::RegexError&) {
        return {};
    }
    return found;
}

bool includesText(std::string_view value, std::string_view part) { return value.find(part) != value.npos; }

bool isObfuscation(const std::string& algorithm) {
    return std::ranges::any_of(obfuscationAlgorithms,
                               [&](std::string_view known) { return includesText(algorithm, known); });
}

bool isFontFile(const std::string& uri) {
    return std::ranges::any_of(fontEndings, [&](std::string_view ending) { return uri.ends_with(ending); });
}

bool propertiesSayCoverImage(const OPFItem& item) {
    return item.properties && includesText(text::lowercased(*item.properties), "cover-image");
}

bool looksLikeCoverImage(const OPFItem& item) {
    return text::lowercased(item.mediaType).starts_with("image/") &&
           (includesText(text::lowercased(item.id), "cover") || includesText(text::lowercased(item.href), "cover"));
}

// The steps run from the most explicit sign to the weakest, and the pointer returned leads into
// `opf`. A cover meta whose id is not in the manifest falls through to the search by name.
const OPFItem* coverItem(const OPF& opf) {
    const std::vector<OPFItem>& items = opf.manifest.inOrder();
    if (const auto marked = std::ranges::find_if(items, propertiesSayCoverImage); marked != items.end())
        return &*marked;
    if (const OPFItem* named = opf.coverMetaId ? opf.manifest.find(*opf.coverMetaId) : nullptr) return named;
    const OPFItem* lowest = nullptr;
    // Ids compare as plain text, so "cover10" comes before "cover2". Since the manifest holds each
    // id once, the choice does not depend on the items' order.
    for (const OPFItem& item : items)
        if (looksLikeCoverImage(item) && (lowest == nullptr || item.id < lowest->id)) lowest = &item;
    return lowest;
}

// Whether the archive has a member at the path, exactly or ignoring case, as its reader finds members.
bool holdsMember(const BookZip& zip, const std::string& path) {
    // The exact lookup spares most calls the scan that lower-cases every member's path.
    if (zip.entriesByPath().contains(path)) return true;
    const std::string folded = text::lowercased(path);
    return std::ranges::any_of(zip.orderedPaths(),
                               [&](const std::string& member) { return text::lowercased(member) == folded; });
}

}  // namespace

bool epubEncryptionIsDRM(std::string_view encryption) {
    const std::vector<std::string> algorithms = encryptionAttributeValues(encryption, "Algorithm");
    if (!algorithms.empty()) return !std::ranges::all_of(algorithms, isObfuscation);
    // all_of is true for an empty list, so a text with neither attribute is not taken as
    // protected.
    return !std::ranges::all_of(encryptionAttributeValues(encryption, "URI"), isFontFile);
}

std::optional<std::string> epubCoverPath(BookZip& zip) {
    const std::optional<EPUBPackage> package = epubPackage(zip);
    const OPFItem* item = package ? coverItem(package->opf) : nullptr;
    // `item` points into `package`, which therefore has to stay alive until the href is resolved.
    if (item == nullptr) return std::nullopt;
    const std::optional<std::string> path = resolve(item->href, folderOf(package->path));
    // The item is already settled here: if its member is missing, no other candidate is tried. The
    // path returned is spelled as the href gives it, which may differ in case from the member's.
    if (!path || !holdsMember(zip, *path)) return std::nullopt;
    return path;
}

}  // namespace tolvex::BookParsers
