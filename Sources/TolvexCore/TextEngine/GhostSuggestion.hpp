#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "Text/RawValue.hpp"

// Ghost text at the caret of another application: the rest of the word being typed, a corrected spelling of it or
// the next few words, built from a model's completion answer or from a table of common typos; and the small tests
// of the word at the caret that completion and proofreading share. Offsets and lengths are UTF-16 code units unless
// a comment says characters (user-perceived ones). Words are compared lower-cased in the "en_US_POSIX" locale and
// canonically composed. All pure; any thread may call them.
namespace tolvex {

enum class GhostKind { completion, correction, next };

// "completion", "correction", "next".
std::string_view rawValue(GhostKind kind);

namespace GhostKinds {

inline constexpr std::array<GhostKind, 3> allCases{GhostKind::completion, GhostKind::correction, GhostKind::next};

// Exactly one of the three raw values; anything else gives none.
std::optional<GhostKind> fromRawValue(std::string_view raw);

}  // namespace GhostKinds

// What to draw next to the caret, and what accepting it does: delete `deleteCount` characters before the caret,
// then type `insertText`.
struct GhostSuggestion {
    GhostKind kind = GhostKind::completion;
    std::string display;
    std::string insertText;
    std::size_t deleteCount = 0;  // characters; 0 for completion and next words
    std::string target;           // the word or words the text shows after acceptance, without added spaces

    friend bool operator==(const GhostSuggestion&, const GhostSuggestion&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const GhostSuggestion& ghostSuggestion);

// The word that ends exactly at the caret, and where the caret stands otherwise.
struct CursorWord {
    std::string word;         // empty when no word ends at the caret
    bool afterSpace = false;  // no such word, and the last code unit before the caret is white space
    bool insideWord = false;  // the first code unit after the caret is a word unit

    friend bool operator==(const CursorWord&, const CursorWord&) = default;
};

std::ostream& operator<<(std::ostream& out, const CursorWord& cursorWord);

// The text before the caret split into what proofreading checks and the word still being typed.
struct PartialWordSplit {
    std::string checkText;
    std::string partial;  // empty when no word is being typed

    friend bool operator==(const PartialWordSplit&, const PartialWordSplit&) = default;
};

std::ostream& operator<<(std::ostream& out, const PartialWordSplit& partialWordSplit);

namespace TextAssist {

// The ghost that a completion `reply` offers between `before` and `after`; none when it offers nothing usable.
std::optional<GhostSuggestion> buildGhostSuggestion(std::string_view before, std::string_view after,
                                                    std::string_view reply);

// The correction of a common typo just typed, from the built-in table alone.
std::optional<GhostSuggestion> localTypoGhost(std::string_view before, std::string_view after);

CursorWord wordAtCursor(std::string_view before, std::string_view after);

// Whether the reply only repeats the end of the text before the caret.
bool replyOnlyEchoes(std::string_view before, std::string_view reply);

// Whether the reply, once its echo of the text is removed, is just the word being typed.
bool replyRepeatsWord(std::string_view before, std::string_view reply);

// A next-words ghost with a space in front of what it shows and types; none for the other kinds.
std::optional<GhostSuggestion> afterWholeWord(const GhostSuggestion& ghost);

PartialWordSplit splitTrailingPartialWord(std::string_view before, std::string_view after);

// Whether the text's last word is `word` (compared lower-cased).
bool endsWithWord(std::string_view text, std::string_view word);

// The target with the source word's capitalisation: all capitals for an all-capital source of more than one code
// unit, else a capital first letter for a source that starts with one.
std::string matchCase(std::string_view source, std::string_view target);

// The number of characters of the text.
std::size_t graphemeLength(std::string_view text);

// Whether one UTF-16 code unit belongs to a word: a letter, combining mark (a vowel sign, a virama, an accent) or
// number, an apostrophe (' or ’) or a hyphen; never a surrogate.
bool isWordUnit(char16_t unit);

}  // namespace TextAssist

}  // namespace tolvex
