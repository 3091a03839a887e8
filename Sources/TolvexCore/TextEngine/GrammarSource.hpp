#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

// What a grammar check of another application's field works on: the selection when it holds more than white
// space, else the whole field.
struct GrammarSource {
    std::string text;
    bool replacesWholeField = false;  // the corrected text replaces the whole value, not just the selection

    // From the field's whole value (an empty value counts as none) and its selected text.
    static GrammarSource of(std::optional<std::string_view> value, std::string_view selected);

    friend bool operator==(const GrammarSource&, const GrammarSource&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const GrammarSource& grammarSource);

// The text the quick panel was opened with, and whether it came from a whole field or, with nothing selected, from
// the clipboard (shown before anything is sent).
struct QuickWindowSource {
    std::string text;
    bool wholeField = false;
    bool fromClipboard = false;

    // A text to translate: its result never replaces a field.
    void translation(std::string source);
    void grammar(const GrammarSource& source);
    // Only the grammar tab writes its result back over the whole field.
    bool replacesWholeField(bool grammarTab) const { return wholeField && grammarTab; }

    friend bool operator==(const QuickWindowSource&, const QuickWindowSource&) = default;
};

std::ostream& operator<<(std::ostream& out, const QuickWindowSource& quickWindowSource);

}  // namespace tolvex
