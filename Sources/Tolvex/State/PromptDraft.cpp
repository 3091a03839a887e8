#include "State/PromptDraft.hpp"

#include <nlohmann/json.hpp>

#include "State/SettingsDraft.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

void PromptDraft::store(SettingsDraft& draft, EditablePrompt key, const std::string& text, const SharedData& shared) {
    using Kind = EditablePrompt::Kind;
    using nlohmann::json;
    const std::string own = text::trimmed(text);
    const std::string value =
        own.empty() || own == text::trimmed(PromptSettings::builtIn(key, shared)) ? std::string() : text;
    switch (key.kind) {
        case Kind::interpreter:
            draft.setText("interpreterSystemPrompt", value);
            return;
        case Kind::grammar:
            draft.setText("grammarSystemPrompt", value);
            return;
        case Kind::dictation:
            return;
        case Kind::style:
            break;
    }
    const std::string style(rawValue(key.style));
    json styles = draft.value("stylePrompts").value_or(json::object());
    if (!styles.is_object()) styles = json::object();
    // Storing the built-in text for a style that has no text of its own changes nothing.
    const auto entry = styles.find(style);
    if (value.empty() && (entry == styles.end() || !entry->is_string() || entry->get_ref<const std::string&>().empty()))
        return;
    styles[style] = value;
    draft.set("stylePrompts", std::move(styles));
}

}  // namespace tolvex
