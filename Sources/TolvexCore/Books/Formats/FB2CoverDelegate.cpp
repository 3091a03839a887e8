/*
 * Picks the Base64 text of the cover out of an FB2 document in one pass. A link inside coverpage
 * sets the wanted id, startBinary() decides whether a binary is collected, charactersFound() fills
 * the buffer and endBinary() files the result. A binary that comes before the link is kept only
 * while no first picture is complete.
 */
#include "Books/Formats/FB2CoverDelegate.hpp"

#include "Books/Formats/BookXMLInput.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Trim.hpp"

namespace tolvex::BookParsers {

XMLNext FB2CoverDelegate::elementStarted(std::string_view name, const XMLAttributes& attributes) {
    const std::string element = localName(name);
    if (element == "coverpage") inCoverpage_ = true;
    if (element == "image" && inCoverpage_ && !coverBinaryId_) takeCoverLink(attributes);
    if (element == "binary") startBinary(attributes);
    return XMLNext::goOn;
}

// The first href, of any prefix, that names something; "#" before the id is not part of it.
void FB2CoverDelegate::takeCoverLink(const XMLAttributes& attributes) {
    for (std::size_t index = 0; index < attributes.count(); ++index) {
        const std::string attribute = text::lowercased(attributes.nameAt(index));
        if (attribute != "href" && !attribute.ends_with(":href")) continue;
        std::string link = text::trimmed(attributes.valueAt(index));
        if (link.starts_with('#')) link.erase(0, 1);
        // A bare "#" names nothing, so the next attribute gets its turn.
        if (link.empty()) continue;
        coverBinaryId_ = std::move(link);
        return;
    }
}

void FB2CoverDelegate::startBinary(const XMLAttributes& attributes) {
    const std::optional<std::string_view> idValue = attributes.value("id");
    if (!idValue) return;
    const std::string id = text::trimmed(*idValue);
    if (id.empty()) return;
    const std::optional<std::string_view> type = attributes.value("content-type");
    const bool isImage = !type || type->empty() || text::lowercased(*type).starts_with("image/");
    // An empty or oversized picture never becomes the first one, so image binaries go on being
    // collected until one is complete; after that only the named one is.
    const bool wanted = !firstImageBinary_ || (coverBinaryId_ && id == *coverBinaryId_);
    if (!isImage || !wanted) return;
    activeBinaryId_ = id;
    binaryBuffer_.clear();
    tooBig_ = false;
}

XMLNext FB2CoverDelegate::charactersFound(std::string_view text) {
    if (!activeBinaryId_ || tooBig_) return XMLNext::goOn;
    // Tested before the append, so the buffer never holds more than the cap.
    if (binaryBuffer_.size() + text.size() <= maxBinaryBytes) {
        binaryBuffer_ += text;
    } else {
        tooBig_ = true;
        // Assigning a new string, unlike clear(), lets go of the large allocation.
        binaryBuffer_ = std::string();
    }
    return XMLNext::goOn;
}

XMLNext FB2CoverDelegate::elementEnded(std::string_view name) {
    const std::string element = localName(name);
    if (element == "coverpage") inCoverpage_ = false;
    return element == "binary" ? endBinary() : XMLNext::goOn;
}

XMLNext FB2CoverDelegate::endBinary() {
    XMLNext next = XMLNext::goOn;
    if (activeBinaryId_ && !binaryBuffer_.empty() && !tooBig_) {
        // Copied, since the same buffer is moved into the map below.
        if (!firstImageBinary_) firstImageBinary_ = binaryBuffer_;
        // activeBinaryId_ is set here, so an absent cover id compares unequal and the reading goes
        // on.
        if (coverBinaryId_ == activeBinaryId_) next = XMLNext::stop;
        binaries_[*activeBinaryId_] = std::move(binaryBuffer_);
    }
    activeBinaryId_.reset();
    binaryBuffer_ = std::string();
    return next;
}

// A named binary that was absent, empty or too big is not in the map, and the first picture stands
// in for it.
std::optional<std::string> FB2CoverDelegate::coverText() const {
    if (coverBinaryId_)
        if (const auto cover = binaries_.find(*coverBinaryId_); cover != binaries_.end()) return cover->second;
    return firstImageBinary_;
}

}  // namespace tolvex::BookParsers
