#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tolvex {

// What proofreading made of a text: an accepted correction; no change to make, when the model gave the text back
// or changed nothing that counts as a correction; or a refusal, when its answer was no small correction of the same
// text (a rewrite, another language or alphabet, a notation the clean-up does not know). A refusal says nothing
// about the text, so it is never shown as a text without mistakes.
struct ProofreadVerdict {
    enum class Kind { corrected, unchanged, refused };

    Kind kind = Kind::unchanged;
    std::string text;    // corrected: the correction, with the original's white space around it
    std::string reason;  // refused: why, for the debug log; never holds the user's text

    static ProofreadVerdict corrected(std::string text) { return {Kind::corrected, std::move(text), {}}; }
    static ProofreadVerdict unchanged() { return {}; }
    static ProofreadVerdict refused(std::string reason) { return {Kind::refused, {}, std::move(reason)}; }

    bool isRefused() const { return kind == Kind::refused; }
    // The correction when there is one.
    std::optional<std::string> accepted() const { return kind == Kind::corrected ? std::optional(text) : std::nullopt; }

    friend bool operator==(const ProofreadVerdict&, const ProofreadVerdict&) = default;
};

}  // namespace tolvex
