#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CaretGeometry.hpp"
#include "ContextReply.hpp"
#include "Platform/AtspiElement.hpp"
#include "Platform/AtspiThread.hpp"
#include "Platform/TextOffsets.hpp"
#include "Platform/Workspace.hpp"
#include "SharedState.hpp"
#include "TextWindow.hpp"

// Reports the focused text field: finds it, reads its text (a window of a long one), its selection, caret
// position and font, and writes one context object. Runs on the AT-SPI thread; retries are scheduled there.
namespace tolvex::fieldwatch {

// A text read from an element, with the conversions between its AT-SPI offsets and UTF-16 positions.
struct FieldText {
    std::string text;      // UTF-8
    long base = 0;         // UTF-16 position in the field of the first unit
    long firstOffset = 0;  // AT-SPI offset of the first character
    bool windowed = false;
    platform::TextOffsets offsets{platform::OffsetUnit::utf16, {}};

    long units() const { return static_cast<long>(offsets.text().size()); }
    // Absolute UTF-16 position of an absolute AT-SPI offset; absent outside the text read.
    std::optional<long> position(long offset) const;
    // Absolute AT-SPI offset of an absolute UTF-16 position, clamped to the text read.
    long offset(long position) const;
};

// The element's text as an inspection reads it: a window around the selection of a long field, else whole.
FieldText readFieldText(const platform::AtspiElement& element, platform::OffsetUnit unit);

// The whole text of an element: at most wholeTextLimit characters when it must be read by range.
std::string readElementText(const platform::AtspiElement& element);

// readElementText() with its conversions, from offset 0.
FieldText readWholeText(const platform::AtspiElement& element, platform::OffsetUnit unit);

// The password-field check: the element or one of its three nearest ancestors is a password text.
bool isSecureElement(const platform::AtspiElement& element);

// How the application that owns `element` counts its text offsets.
platform::OffsetUnit offsetUnitOf(const platform::AtspiElement& element);

class Inspector {
public:
    Inspector(SharedState& state, platform::Workspace& workspace, platform::AtspiThread& thread);

    // Inspects now; `request` is the INSPECT id, absent for an inspection after a typing pause.
    void inspect(const std::optional<std::string>& request, int attempt);

    struct Found {
        platform::AtspiElement element;
        FieldText text;
        bool selectionOnly = false;
    };
    // A text element near a focused element that has no text itself (Qt's multi-line editors put the focus on an
    // element without text). Absent when nothing was found; `path` tells how it searched.
    static std::optional<Found> search(const platform::AtspiElement& focused, platform::OffsetUnit unit,
                                       std::vector<std::string>& path);
    // The element whose text an inspection of `focused` reads, and so the one a command edits: `focused` when it
    // holds text, else what the search finds, else `focused`.
    static platform::AtspiElement textSource(const platform::AtspiElement& focused);

private:
    void inspectFocused(const std::optional<std::string>& request, int attempt);
    void again(const std::optional<std::string>& request, int attempt, long delayMs);
    // Writes a context line.
    void write(const std::string& context);

    void report(const platform::AtspiElement& element, const FieldText& text, bool selectionOnly, pid_t pid,
                const std::optional<std::string>& request);
    void placeCaret(const platform::AtspiElement& element, const FieldText& text, long end, FieldContext& context);

    SharedState& state_;
    platform::Workspace& workspace_;
    platform::AtspiThread& thread_;
};

}  // namespace tolvex::fieldwatch
