/*
 * Receives XML events for the container, the package and the NCX, and collects what each document
 * says. Each receiver keeps its state between calls: text arrives through charactersFound,
 * possibly in several pieces, and is used when an element ends or, in the NCX, when a content
 * element starts. Element names are compared in lower case without their prefix, so localName has
 * to deliver them that way. No handler stops the reading; limits only make further data be
 * ignored.
 */
#include "Books/Formats/EPUBXMLDelegates.hpp"

#include "Books/Formats/BookXMLInput.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex::BookParsers {

XMLNext ContainerXMLDelegate::elementStarted(std::string_view name, const XMLAttributes& attributes) {
    // The first rootfile that has a path wins; one without the attribute leaves the place open for
    // the next.
    if (!fullPath && localName(name) == "rootfile") {
        if (const auto path = attributes.value("full-path")) fullPath = std::string(*path);
    }
    return XMLNext::goOn;
}

XMLNext OPFXMLDelegate::elementStarted(std::string_view name, const XMLAttributes& attributes) {
    // Cleared at every start and end tag, so the buffer holds only the text since the last tag and
    // a field never takes in text from the elements before it.
    buffer_.clear();
    bufferUnits_ = 0;
    const std::string local = localName(name);
    if (local == "item") {
        addItem(attributes);
    } else if (local == "itemref") {
        addItemref(attributes);
    } else if (local == "reference") {
        const auto type = attributes.value("type");
        // A text reference without an href does not use up the place, so a later one can still
        // fill it.
        if (!opf_.guideTextHref && type && text::lowercased(*type) == "text") {
            if (const auto href = attributes.value("href")) opf_.guideTextHref = std::string(*href);
        }
    } else if (local == "meta") {
        const auto metaName = attributes.value("name");
        if (!opf_.coverMetaId && metaName && text::lowercased(*metaName) == "cover") {
            std::string content = text::trimmed(attributes.value("content").value_or(""));
            // A blank content is skipped, which lets a later cover meta count.
            if (!content.empty()) opf_.coverMetaId = std::move(content);
        }
    }
    return XMLNext::goOn;
}

void OPFXMLDelegate::addItem(const XMLAttributes& attributes) {
    const auto id = attributes.value("id");
    const auto href = attributes.value("href");
    // An item without an id cannot be named by the spine, and one without an href leads to no
    // member.
    if (!id || !href) return;
    OPFItem item{std::string(*id), std::string(*href), std::string(attributes.value("media-type").value_or("")),
                 std::nullopt};
    if (const auto properties = attributes.value("properties")) item.properties = std::string(*properties);
    opf_.manifest.add(std::move(item));
}

void OPFXMLDelegate::addItemref(const XMLAttributes& attributes) {
    const auto idref = attributes.value("idref");
    // An absent `linear` does not equal "no", so such an itemref is kept. An idref that occurs
    // twice is stored twice.
    if (!idref || attributes.value("linear") == "no" || opf_.spine.size() >= OPF::maxSpine) return;
    opf_.spine.emplace_back(*idref);
}

XMLNext OPFXMLDelegate::charactersFound(std::string_view text) {
    // The limit is checked before a piece is added and the piece is added whole, so the text can
    // exceed it by up to one piece.
    if (bufferUnits_ < maxBufferUnits) {
        buffer_ += text;
        bufferUnits_ += text::utf16Length(text);
    }
    return XMLNext::goOn;
}

XMLNext OPFXMLDelegate::elementEnded(std::string_view name) {
    std::string value = text::trimmed(buffer_);
    buffer_.clear();
    bufferUnits_ = 0;
    if (value.empty()) return XMLNext::goOn;
    const std::string local = localName(name);
    std::string* field = local == "title"      ? &title_
                         : local == "creator"  ? &author_
                         : local == "language" ? &language_
                                               : nullptr;
    // The first non-empty value stays; a blank element has already returned above and so cannot
    // block a later one.
    if (field != nullptr && field->empty()) *field = std::move(value);
    return XMLNext::goOn;
}

// Combines the fields collected as text with those taken from attributes. An empty author becomes
// an absent one, while title and language may stay empty.
OPF OPFXMLDelegate::opf() const {
    OPF result = opf_;
    result.title = title_;
    if (!author_.empty()) result.author = author_;
    result.language = language_;
    return result;
}

XMLNext NCXXMLDelegate::elementStarted(std::string_view name, const XMLAttributes& attributes) {
    const std::string local = localName(name);
    // A new navPoint drops the old title, so a point without a label does not inherit its
    // predecessor's, and the document's own title does not reach the first entry.
    if (local == "navpoint" || local == "text") {
        currentTitle_.clear();
        currentTitleUnits_ = 0;
        if (local == "text") inText_ = true;
    } else if (local == "pagelist" || local == "navlist") {
        // Page lists and other lists also hold content elements; the flag keeps those targets out
        // of the entries until the list ends.
        inOtherList_ = true;
    } else if (local == "content" && !inOtherList_) {
        const auto source = attributes.value("src");
        const std::optional<std::string> path = source ? resolve(*source, baseDir_) : std::nullopt;
        // The title is the label read before this element, so a content element that precedes its
        // label gives no entry. An unusable target is treated the same way, through an empty
        // title.
        std::string title = path ? text::trimmed(currentTitle_) : std::string();
        if (title.empty() || entries.size() >= EPUBContents::maxEntries || titleBytes_ >= maxTitleBytes)
            return XMLNext::goOn;
        titleBytes_ += title.size();
        // Only the path is lower-cased; the fragment keeps its case because it has to match an
        // element's id.
        entries.push_back({text::lowercased(*path), fragmentOf(*source), std::move(title)});
    }
    return XMLNext::goOn;
}

XMLNext NCXXMLDelegate::charactersFound(std::string_view text) {
    if (inText_ && currentTitleUnits_ < maxTitleUnits) {
        currentTitle_ += text;
        currentTitleUnits_ += text::utf16Length(text);
    }
    return XMLNext::goOn;
}

XMLNext NCXXMLDelegate::elementEnded(std::string_view name) {
    const std::string local = localName(name);
    // Only collecting stops here. The title itself must survive the end of its label, since the
    // content element that uses it comes later.
    if (local == "text") inText_ = false;
    if (local == "pagelist" || local == "navlist") inOtherList_ = false;
    return XMLNext::goOn;
}

}  // namespace tolvex::BookParsers
