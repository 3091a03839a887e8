#pragma once

#include "Recognition/SpeechRecognizer.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

// Where the speech of a source setting is recognised or made, read from a settings snapshot (the store's or a
// draft's) as the work that uses it reads it. The interpreter's two follow its one choice (InterpreterModels): its
// recognition is the cloud's with the interpreter in the cloud, its voice with extra quality, whatever their own
// settings hold. Any other source setting, the dictation's recognition, is the cloud only for the stored text
// "cloud" (SpeechSources::of). Pure; any thread may call.
namespace SpeechChoice {

SpeechSource of(const SettingsMap& settings, const SettingsKeys::TextSetting& setting);

}  // namespace SpeechChoice

}  // namespace tolvex
