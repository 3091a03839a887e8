/*
 * Resolves a prompt from two layers: the user's text in the settings, read by stored(), and the
 * built-in text in the shared presets, read by builtIn(). override() compares the two after
 * trimming and drops a user text that adds nothing; effective() builds on it and falls back to the
 * built-in text. Lookups in the presets check the kind of what they find, so a missing or wrongly
 * typed entry ends as an empty string instead of an exception.
 */
#include "TextEngine/PromptSettings.hpp"

#include <nlohmann/json.hpp>
#include <ostream>

#include "Settings/SettingsStore.hpp"
#include "Settings/SharedData.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex::PromptSettings {

namespace {

using json = nlohmann::json;
using Kind = EditablePrompt::Kind;

// The text at `key` of an object; empty when either is of another kind.
std::string textAt(const json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The member of "STYLE_PRESETS" for a style; null when missing.
json stylePreset(TranslationStyle style, const SharedData& shared) {
    // Held in a local because the iterators below point into it; the preset is returned as a copy
    // that outlives it.
    const auto presets = shared.presets();
    const auto styles = presets.find("STYLE_PRESETS");
    if (styles == presets.end() || !styles->is_object()) return nullptr;
    const auto preset = styles->find(rawValue(style));
    // The null needs no check by callers: textAt takes it as no object and gives an empty text.
    return preset != styles->end() ? *preset : json(nullptr);
}

std::string stored(EditablePrompt prompt, const SettingsMap& settings) {
    switch (prompt.kind) {
        case Kind::style: {
            const auto styles = settings.find("stylePrompts");
            return styles != settings.end() ? textAt(styles->second, rawValue(prompt.style)) : std::string();
        }
        case Kind::grammar:
            return SettingsStore::text(settings, SettingsKeys::grammarSystemPrompt);
        case Kind::interpreter:
            return SettingsStore::text(settings, SettingsKeys::interpreterSystemPrompt);
        case Kind::dictation:
            return {};
    }
    // Reached only by a value outside the enum, since each case above returns.
    return {};
}

}  // namespace

std::string builtIn(EditablePrompt prompt, const SharedData& shared) {
    switch (prompt.kind) {
        case Kind::style:
            return textAt(stylePreset(prompt.style, shared), "systemPrompt");
        case Kind::grammar:
            return textAt(shared.presets(), "DEFAULT_GRAMMAR_PROMPT");
        case Kind::dictation:
            return textAt(shared.presets(), "DEFAULT_DICTATION_PROMPT");
        case Kind::interpreter:
            return textAt(shared.presets(), "DEFAULT_INTERPRETER_PROMPT");
    }
    return {};
}

std::string override(EditablePrompt prompt, const SettingsMap& settings, const SharedData& shared) {
    auto value = stored(prompt, settings);
    // Trimming is for the comparison alone: "Fix typos. " against a built-in "Fix typos." gives
    // empty, while a text that does differ is returned with its edges untouched.
    const auto trimmed = text::trimmed(value);
    if (trimmed.empty() || trimmed == text::trimmed(builtIn(prompt, shared))) return {};
    return value;
}

std::string effective(EditablePrompt prompt, const SettingsMap& settings, const SharedData& shared) {
    const auto own = text::trimmed(override(prompt, settings, shared));
    // The trim comes before the cut, so white space at the start uses up none of the limit. A
    // grammar text of 1300 characters keeps its first 1200; the built-in text below is never cut.
    if (!own.empty()) return text::graphemePrefix(own, maxLength(prompt));
    return builtIn(prompt, shared);
}

std::size_t maxLength(EditablePrompt prompt) {
    switch (prompt.kind) {
        case Kind::style:
            return 1200;
        case Kind::grammar:
            return 1200;
        case Kind::dictation:
            return 4000;
        case Kind::interpreter:
            return 2500;
    }
    return 1200;
}

std::string grammarStyle(TranslationStyle style, const SharedData& shared) {
    return textAt(stylePreset(style, shared), "grammarPrompt");
}

std::string dictation(std::string_view provider, const SharedData& shared) {
    const auto presets = shared.presets();
    const auto local = presets.find("DEFAULT_DICTATION_PROMPT_LOCAL");
    // The kind is checked before get(), which throws for a value that is not a string.
    if (provider.starts_with("local") && local != presets.end() && local->is_string()) return local->get<std::string>();
    return builtIn({Kind::dictation}, shared);
}

}  // namespace tolvex::PromptSettings

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const EditablePrompt& editablePrompt) {
    return FieldPrinter(out)("kind", editablePrompt.kind)("style", editablePrompt.style).done();
}

}  // namespace tolvex
