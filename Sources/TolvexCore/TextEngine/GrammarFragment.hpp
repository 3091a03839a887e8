#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which part of another application's text field a grammar check works on, and how a corrected fragment becomes
// the smallest edit of the field. Offsets and lengths are UTF-16 units of the field's text; a count of characters
// to delete by keystrokes counts user-perceived characters. All pure; any thread may call them.
namespace tolvex {

// The text from `start` to `end`.
struct TextFragment {
    long start = 0;
    long end = 0;
    std::string text;

    friend bool operator==(const TextFragment&, const TextFragment&) = default;
};

// Replace `length` units at `start` by `insertText`. A tail plan may also be carried out by deleting
// `deleteCount` characters before the fragment's end and typing `insertText`; a range plan (`deleteCount` −1)
// only by replacing its range as a whole.
struct ReplacementPlan {
    long start = 0;
    long length = 0;
    long deleteCount = 0;
    std::string insertText;

    friend bool operator==(const ReplacementPlan&, const ReplacementPlan&) = default;
};

namespace TextAssist {

// The largest fragment, in UTF-16 units, that a check on demand sends.
inline constexpr long onDemandMaxChars = 4000;

// What a check on demand works on: the selection (taken to end at the caret); else the whole text when it is one
// line of at most `maxChars` and not just a window of the field; else the caret's line, cut to `maxChars` before a
// character boundary.
TextFragment onDemandFragment(std::string_view text, long cursor, long selLength, bool windowed, long maxChars);

// Whether a corrected on-demand fragment is pasted over the selection rather than typed: always when only the
// selection may change; never without a selection; otherwise when the fragment spans lines.
bool onDemandPastesOverSelection(const TextFragment& fragment, long selLength, bool selectionOnly);

// What the automatic check works on while the user types: the caret's line up to the caret, or on a long line the
// first sentence (else the first word) that begins in the last 420 units. Nothing when that holds fewer than two
// tokens or fewer than six letters.
std::optional<TextFragment> selectGrammarFragment(std::string_view text, long cursor);

// The edit from the first changed character to the fragment's end (which is the caret).
ReplacementPlan planTailReplacement(long start, std::string_view oldText, std::string_view newText);

// The edit of only the changed middle; a pure insertion also replaces the character before it (or after it, at
// the very start), so that there is always something to select and replace.
ReplacementPlan planRangeReplacement(long start, std::string_view oldText, std::string_view newText);

// Where a caret (in the plan's offsets) stands after the edit; nothing when its place is lost inside the replaced
// range, or when it lands at the end of the typed text, where the field leaves it anyway.
std::optional<long> caretAfterReplacement(const ReplacementPlan& plan, long caret);

}  // namespace TextAssist
}  // namespace tolvex
