#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace tolvex::BookParsers {

// The attributes of one start tag, names as written (prefix included), values with references resolved.
class XMLAttributes {
public:
    explicit XMLAttributes(const char* const* pairs) : pairs_(pairs) {}

    // The value of the attribute named exactly `name`; none when the tag has no such attribute.
    std::optional<std::string_view> value(std::string_view name) const;
    std::size_t count() const;
    // The name and the value of the attribute at `index` (below count()), in the order written.
    std::string_view nameAt(std::size_t index) const { return pairs_[2 * index]; }
    std::string_view valueAt(std::size_t index) const { return pairs_[2 * index + 1]; }

private:
    const char* const* pairs_;  // name, value, name, value, …, null
};

// What a receiver tells the reader after each event.
enum class XMLNext { goOn, stop };

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, XMLNext next);

// The events of one document, in document order; element names arrive as written, prefix included.
class XMLReceiver {
public:
    virtual ~XMLReceiver() = default;
    virtual XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) = 0;
    // A piece of character data; one run of text may come in several pieces.
    virtual XMLNext charactersFound(std::string_view text) = 0;
    virtual XMLNext elementEnded(std::string_view name) = 0;
};

enum class XMLReadEnd {
    finished,          // the whole document was read
    stopped,           // the receiver stopped it
    malformed,         // a well-formedness error, an undeclared entity reference included, ended it there
    declaresEntities,  // it declares an entity: refused, as the guard refuses such documents
};

std::ostream& operator<<(std::ostream& out, XMLReadEnd end);

// Reads a whole book document into `receiver`, without namespace processing, without loading any external entity
// or DTD, and refusing any document that declares an entity, before parsing (the guard) or when the reader meets
// the declaration. A single-byte encoding the reader lacks is read by ICU's table for it. Events delivered before
// an error or a stop stand.
XMLReadEnd readXML(std::string_view document, XMLReceiver& receiver);

// The same reading without the guard first: only the reader's own stop at an entity declaration protects it.
XMLReadEnd readXMLUnguarded(std::string_view document, XMLReceiver& receiver);

}  // namespace tolvex::BookParsers
