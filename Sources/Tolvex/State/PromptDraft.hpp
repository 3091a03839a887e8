#pragma once

#include <string>

#include "TextEngine/PromptSettings.hpp"

namespace tolvex {

class SettingsDraft;
class SharedData;

namespace PromptDraft {

// Writes `text` into the draft as the user's own text of the prompt: as typed when, trimmed, it is neither blank nor
// the built-in text (trimmed too); the empty text otherwise, which lets the built-in one apply. A style whose entry
// in "stylePrompts" holds no text of its own is left alone when the empty text would go there. The dictation
// prompt has no setting and stores nothing.
void store(SettingsDraft& draft, EditablePrompt key, const std::string& text, const SharedData& shared);

}  // namespace PromptDraft

}  // namespace tolvex
