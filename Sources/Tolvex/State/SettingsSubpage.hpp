#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "TextEngine/PromptSettings.hpp"

namespace tolvex {

// What a settings page may open in its place until the user goes back: the editor of one system prompt, the
// dictation terms, the dictation wishes or the legal notices. Two are the same when their kind and, for the
// editor, their prompt are.
struct SettingsSubpage {
    enum class Kind { instruction, words, wishes, licenses };

    Kind kind = Kind::words;
    EditablePrompt prompt{EditablePrompt::Kind::style};  // which prompt, for Kind::instruction only

    static SettingsSubpage instruction(EditablePrompt prompt) { return {Kind::instruction, prompt}; }
    static SettingsSubpage of(Kind kind) { return {kind, EditablePrompt{EditablePrompt::Kind::style}}; }

    friend bool operator==(const SettingsSubpage& a, const SettingsSubpage& b) {
        return a.kind == b.kind && (a.kind != Kind::instruction || a.prompt == b.prompt);
    }

    // The subpage a development run asks to be shown first ("instruction" is the formal style's); none for any
    // other name.
    static std::optional<SettingsSubpage> snapshotNamed(std::string_view name) {
        if (name == "instruction") return instruction(EditablePrompt::forStyle(TranslationStyle::formal));
        if (name == "words") return of(Kind::words);
        if (name == "wishes") return of(Kind::wishes);
        if (name == "licenses") return of(Kind::licenses);
        return std::nullopt;
    }
};

// How a page opens a subpage in its place.
using OpenSubpage = std::function<void(const SettingsSubpage&)>;

}  // namespace tolvex
