#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// Cleaning of a growing dictation transcript ahead of its end: which leading part is stable enough to be cleaned
// while the user still speaks, what came of it, and what is left to clean at the end. A plain value; its owner
// replaces it with a fresh one for every dictation and works on copies for speculative work. Whenever the work
// done ahead cannot be trusted (text inside `taken` was revised, the language changed, nothing was taken) the
// answers are absent, and the owner cleans the whole transcript instead.
struct DictationAhead {
    // The least number of characters of a piece worth cleaning ahead.
    static constexpr int part = 800;

    std::string taken;                    // the pieces handed to clean-up, joined; a prefix of the transcript
    std::string cleaned;                  // their cleaned texts, each followed by its piece's trailing white space
    std::optional<std::string> language;  // the language of the last piece taken
    bool started = false;                 // whether a piece was taken

    // The next piece after `taken` to clean: whole sentences, at least `least` characters, ending where both
    // neighbouring sentences have four words or more. None when there is no such piece.
    std::optional<std::string> next(std::string_view transcript, const std::optional<std::string>& language,
                                    int least) const;

    // Records that `piece` (from next()) was cleaned to `cleaned` (absent: left as it was).
    void take(std::string_view piece, const std::optional<std::string>& cleaned,
              const std::optional<std::string>& language);

    // The transcript after `taken`, or none when the work done ahead cannot be used.
    std::optional<std::string> rest(std::string_view transcript, const std::optional<std::string>& language) const;

    // The sentences of a text, each with its terminator, closing marks and following white space; joined they
    // give the text back.
    static std::vector<std::string> sentences(std::string_view text);

private:
    // The transcript after `taken`, or none when it does not begin with `taken`.
    std::optional<std::string> remainder(std::string_view transcript) const;
};

}  // namespace tolvex
