#include "TextEngine/Assist/AssistEngine.hpp"

namespace tolvex {

namespace {

// A setting's value as plain text: a text as it is, any other value as JSON; a missing key as the empty text.
std::string printed(const SettingsMap& settings, const std::string& key) {
    const auto found = settings.find(key);
    if (found == settings.end()) return {};
    return found->second.is_string() ? found->second.get<std::string>() : found->second.dump();
}

}  // namespace

AssistEngine::AssistEngine(Translator& translator, Clock& clock, const LanguageRecognizer& recognizer)
    : requests_(clock),
      completion_(requests_, translator, recognizer),
      proofreading_(requests_, translator, recognizer),
      dictation_(requests_, translator, recognizer),
      instruction_(requests_, translator) {}

std::string AssistEngine::modelChoice(const SettingsMap& settings) {
    return printed(settings, "apiProvider") + "|" + printed(settings, "assistProvider") + "|" +
           printed(settings, "localLlmModel") + "|" + printed(settings, "activeCloudPreset");
}

}  // namespace tolvex
