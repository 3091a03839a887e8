#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "LanguageModels/Prompts.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class SharedData;

// A system prompt that has a built-in text and, except the dictation prompt, a user text in the settings.
struct EditablePrompt {
    enum class Kind { style, grammar, dictation, interpreter };

    Kind kind;
    TranslationStyle style = TranslationStyle::direct;  // which style, for Kind::style only

    static EditablePrompt forStyle(TranslationStyle style) { return {Kind::style, style}; }

    friend bool operator==(const EditablePrompt& a, const EditablePrompt& b) {
        return a.kind == b.kind && (a.kind != Kind::style || a.style == b.style);
    }
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const EditablePrompt& editablePrompt);

// Where each editable prompt's text comes from and which text a request uses. Built-in texts live in the shared
// data's presets; user texts in the settings ("stylePrompts" per style, "grammarSystemPrompt",
// "interpreterSystemPrompt"). Stateless; any thread may call.
namespace PromptSettings {

// The built-in text; empty when the entry is missing or of another kind.
std::string builtIn(EditablePrompt prompt, const SharedData& shared);

// The user's text as stored, when it counts: not blank and not the built-in text (both compared trimmed).
// Empty otherwise, and always for the dictation prompt.
std::string override(EditablePrompt prompt, const SettingsMap& settings, const SharedData& shared);

// The override, trimmed and cut to maxLength characters, when there is one; else the built-in text.
std::string effective(EditablePrompt prompt, const SettingsMap& settings, const SharedData& shared);

// The most characters (user-perceived) a prompt may have: 1200, 1200, 4000 and 2500 in the order of Kind.
std::size_t maxLength(EditablePrompt prompt);

// The style's extra instruction for grammar fixing ("grammarPrompt"), or empty.
std::string grammarStyle(TranslationStyle style, const SharedData& shared);

// The dictation clean-up prompt for a provider: the local one for ids beginning with "local" when the shared data
// has it, else the built-in dictation prompt.
std::string dictation(std::string_view provider, const SharedData& shared);

}  // namespace PromptSettings

}  // namespace tolvex
