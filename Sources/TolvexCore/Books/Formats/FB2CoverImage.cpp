/*
 * Chains fb2XML(), an FB2CoverDelegate and the Base64 decoder into the cover's bytes, giving
 * nothing when the file cannot be opened or declares entities.
 */
#include "Books/BookParseError.hpp"
#include "Books/Formats/FB2Book.hpp"
#include "Books/Formats/FB2CoverDelegate.hpp"
#include "Text/Base64.hpp"

namespace tolvex::BookParsers {

std::optional<std::string> fb2CoverImage(std::string_view data) {
    std::string document;
    try {
        document = fb2XML(data);
    } catch (const BookParseError&) {
        return std::nullopt;
    }
    FB2CoverDelegate delegate;
    // Malformed XML is let through, so a picture completed before the break still counts.
    if (readXML(document, delegate) == XMLReadEnd::declaresEntities) return std::nullopt;
    const std::optional<std::string> cover = delegate.coverText();
    return cover ? text::decodeBase64SkippingOthers(*cover) : std::nullopt;
}

}  // namespace tolvex::BookParsers
