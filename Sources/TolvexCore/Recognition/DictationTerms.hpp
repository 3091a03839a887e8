#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The two free texts a user gives dictation in the settings: terms (names and words as they are written) and
// wishes (how the whole text should change), made clean and turned into the prompt pieces that use them.
namespace tolvex::DictationTerms {

// Characters of the stored terms text that are read.
inline constexpr std::size_t maxLength = 1200;
// Characters of one term.
inline constexpr std::size_t maxTermLength = 60;
// UTF-8 bytes of the recogniser prompt's joined terms.
inline constexpr std::size_t maxPromptBytes = 400;
// Speech languages whose recogniser gets no prompt.
inline constexpr std::array<std::string_view, 2> noWhisperPrompt{"tr", "hi"};

// The terms of the stored text: cut at the separators, cleaned, spaces collapsed, at most 60 characters each,
// empty and repeated ones (exact comparison) left out, in the order of first appearance.
std::vector<std::string> list(std::string_view stored);

// What a terms field keeps of typed or pasted text: every control or format character goes, as the list would drop
// it, but for the line breaks, which part terms like commas.
std::string typed(std::string_view text);

// Whether one of the text's terms is longer than maxTermLength, so that the list cuts it.
bool cuts(std::string_view text);

// The terms line of the clean-up prompt (it begins with a line break); empty for no terms.
std::string line(const std::vector<std::string>& terms);

// The recogniser's initial prompt: the leading terms that fit in 400 bytes joined with ", " and a full stop;
// empty for the languages of noWhisperPrompt or when no term fits.
std::string whisperPrompt(const std::vector<std::string>& terms, std::string_view language);

// The terms bound to the calling work (TaskContext::dictationTerms); empty when none are bound.
std::vector<std::string> forWhisper();

}  // namespace tolvex::DictationTerms

namespace tolvex::DictationWishes {

// Characters of a cleaned wishes text.
inline constexpr std::size_t maxLength = 500;

// Control, format and line-break characters become spaces, the removed marks go, spaces collapse, the first
// 500 characters stay, and spaces and tabs are trimmed from both ends.
std::string clean(std::string_view stored);

// The wishes line of the clean-up prompt (it begins with a line break); empty for empty wishes.
std::string line(std::string_view wishes);

}  // namespace tolvex::DictationWishes
