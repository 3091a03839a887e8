/*
 * Drives expat over a document and turns its C callbacks into calls on an XMLReceiver. Each
 * reading gets its own XMLReading, whose address travels through expat as user data so that the
 * static callbacks can find it. The receiver's answers and the entity handlers meet in end_, which
 * records why the reading was ended on purpose. Once it is set the callbacks fall silent, and read
 * uses it to tell a deliberate stop from a syntax error.
 */
#include "Books/Formats/BookXMLReader.hpp"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "Books/BookTextDecoding.hpp"
#include "Books/Formats/BookXMLInput.hpp"
#include "Text/CodePoints.hpp"

namespace tolvex::BookParsers {

// Walks the pairs up to the closing null. The view points into the parser's own memory, which
// lasts only for the start-tag callback, so a receiver that keeps a value must copy it.
std::optional<std::string_view> XMLAttributes::value(std::string_view name) const {
    for (const char* const* pair = pairs_; pair[0] != nullptr; pair += 2)
        if (name == pair[0]) return std::string_view(pair[1]);
    return std::nullopt;
}

// Two attributes lie as name, value, name, value, null: the null at index 4 gives 2.
std::size_t XMLAttributes::count() const {
    std::size_t pairs = 0;
    while (pairs_[2 * pairs] != nullptr) ++pairs;
    return pairs;
}

namespace {

// Expat takes its input in pieces whose length fits an int.
constexpr std::size_t parseChunk = 1 << 20;

// One reading: the parser, its receiver and how it ended.
class XMLReading {
public:
    explicit XMLReading(XMLReceiver& receiver)
        : receiver_(receiver), parser_(XML_ParserCreate(nullptr), &XML_ParserFree) {
        XML_Parser parser = parser_.get();
        // The callbacks get this pointer back, so the object must stay where it is until the parse
        // is over.
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &XMLReading::started, &XMLReading::ended);
        XML_SetCharacterDataHandler(parser, &XMLReading::characters);
        XML_SetEntityDeclHandler(parser, &XMLReading::entityDeclared);
        // When a document names an external DTD that is not loaded, expat may skip an undeclared
        // reference instead of failing; this handler turns the skip into an end of the reading.
        XML_SetSkippedEntityHandler(parser, &XMLReading::entitySkipped);
        XML_SetUnknownEncodingHandler(parser, &XMLReading::unknownEncoding, nullptr);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    XMLReadEnd read(std::string_view document) {
        if (!parser_) return XMLReadEnd::malformed;
        std::size_t at = 0;
        // The body runs at least once, so an empty document still reaches expat as a final piece
        // and comes out malformed. A document of 2,500,000 bytes goes in as 1,048,576, 1,048,576
        // and 402,848, with last true only for the third.
        do {
            const std::size_t length = std::min(parseChunk, document.size() - at);
            const bool last = at + length == document.size();
            // Stopping the parser also makes XML_Parse report failure, so end_ is consulted first
            // and only an unset one means that expat itself found an error.
            if (XML_Parse(parser_.get(), document.data() + at, static_cast<int>(length), last) != XML_STATUS_OK)
                return end_.value_or(XMLReadEnd::malformed);
            at += length;
        } while (at < document.size());
        return end_.value_or(XMLReadEnd::finished);
    }

private:
    static XMLReading& of(void* data) { return *static_cast<XMLReading*>(data); }

    // After a stop expat may still report the end of an empty element; the receiver hears nothing more.
    bool stopped() const { return end_.has_value(); }

    void follow(XMLNext next) {
        if (next == XMLNext::stop) endWith(XMLReadEnd::stopped);
    }

    void endWith(XMLReadEnd end) {
        // The callers check stopped() first, so the first reason stands. XML_FALSE makes the stop
        // final: the parser cannot be resumed.
        end_ = end;
        XML_StopParser(parser_.get(), XML_FALSE);
    }

    static void started(void* data, const XML_Char* name, const XML_Char** attributes) {
        XMLReading& reading = of(data);
        if (!reading.stopped()) reading.follow(reading.receiver_.elementStarted(name, XMLAttributes(attributes)));
    }

    static void ended(void* data, const XML_Char* name) {
        XMLReading& reading = of(data);
        if (!reading.stopped()) reading.follow(reading.receiver_.elementEnded(name));
    }

    static void characters(void* data, const XML_Char* text, int length) {
        XMLReading& reading = of(data);
        if (!reading.stopped())
            reading.follow(reading.receiver_.charactersFound(std::string_view(text, static_cast<std::size_t>(length))));
    }

    // The declaration alone ends the reading, whether or not the entity is ever referenced, so its
    // expansion never reaches the receiver.
    static void entityDeclared(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                               const XML_Char*, const XML_Char*) {
        if (!of(data).stopped()) of(data).endWith(XMLReadEnd::declaresEntities);
    }

    // A reference to an entity nobody declared (the document names a DTD that is never loaded).
    static void entitySkipped(void* data, const XML_Char*, int) {
        if (!of(data).stopped()) of(data).endWith(XMLReadEnd::malformed);
    }

    // A declared single-byte encoding by ICU's table; expat itself refuses a table that does not keep ASCII as it
    // is, so the markup it reads is the markup the guard scanned.
    static int unknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
        if (name == nullptr || *name == '\0') return XML_STATUS_ERROR;
        // Each byte is decoded alone and its code point stored: 0xC0 in windows-1251 is U+0410, so
        // map[0xC0] becomes 1040. A byte without a character gets -1, which expat treats as
        // invalid input.
        for (int byte = 0; byte < 256; ++byte) {
            const char single = static_cast<char>(byte);
            const std::optional<std::string> decoded = codePageText(std::string_view(&single, 1), name);
            if (!decoded || decoded->empty()) {
                info->map[byte] = -1;
                continue;
            }
            const text::CodePoint point = text::codePointAt(*decoded, 0);
            // The table holds one code point per byte, so a byte that decodes to more than one
            // makes the whole encoding unusable.
            if (point.length != decoded->size()) return XML_STATUS_ERROR;
            info->map[byte] = static_cast<int>(point.value);
        }
        // No entry asks for a multi-byte sequence, so expat needs no convert function, and there
        // is nothing to release.
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    }

    XMLReceiver& receiver_;
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_;
    std::optional<XMLReadEnd> end_;
};

}  // namespace

XMLReadEnd readXMLUnguarded(std::string_view document, XMLReceiver& receiver) {
    return XMLReading(receiver).read(document);
}

XMLReadEnd readXML(std::string_view document, XMLReceiver& receiver) {
    // The guard also turns away what it cannot see to the end of, such as a comment running past
    // its window, which the unguarded reading would go on to parse.
    if (declaresEntities(document)) return XMLReadEnd::declaresEntities;
    return readXMLUnguarded(document, receiver);
}

std::ostream& operator<<(std::ostream& out, XMLNext next) {
    switch (next) {
        case XMLNext::goOn:
            return out << "goOn";
        case XMLNext::stop:
            return out << "stop";
    }
    // Reached only by a value outside the enumerators, which is printed as its number.
    return out << "XMLNext " << int(next);
}

std::ostream& operator<<(std::ostream& out, XMLReadEnd end) {
    switch (end) {
        case XMLReadEnd::finished:
            return out << "finished";
        case XMLReadEnd::stopped:
            return out << "stopped";
        case XMLReadEnd::malformed:
            return out << "malformed";
        case XMLReadEnd::declaresEntities:
            return out << "declaresEntities";
    }
    return out << "XMLReadEnd " << int(end);
}

}  // namespace tolvex::BookParsers
