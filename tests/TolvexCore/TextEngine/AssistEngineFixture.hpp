#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "support/FakeLanguageRecognizer.hpp"
#include "support/LocalLlmModels.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex::test {

// The lines of a fixed prompt, the last one included even when empty.
inline std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.emplace_back(text.substr(start, end - start));
    lines.emplace_back(text.substr(start));
    return lines;
}

// An assist engine over a translator whose every provider answers from one scripted client, on a manual clock.
// Without a cloud credential the assistant's provider is "local": the installed model "chat" follows instructions,
// "plain" does not. `presets` become the shared data's presets.
class AssistEngineTest : public testing::Test {
protected:
    using Hypotheses = std::map<std::string, FakeLanguageRecognizer::Hypotheses>;

    explicit AssistEngineTest(Hypotheses languages = {}, const nlohmann::json& presets = nlohmann::json::object())
        : shared(sharedDataWith({{"interpreter", {{"LANGUAGE_NAMES_EN", languageNames}}}, {"presets", presets}})),
          recognizer(std::move(languages)) {
        for (const char* name : {"chat.gguf", "plain.gguf"}) writeFile(modelsDir / name, "GGUF");
        useModel("chat");
        translator.setClientOverride([this](const std::string& provider) -> ModelClient* {
            const std::lock_guard held(providersMutex);
            providers.push_back(provider);
            return &client;
        });
    }

    void useModel(const std::string& id) { settings.save({{"localLlmModel", id}}); }

    std::vector<ScriptedModelClient::Call> calls() const { return client.calls(); }

    static ScriptedModelClient::Reply answer(std::string text) { return ScriptedModelClient::Reply::answer(text); }
    static ScriptedModelClient::Reply failure(std::string message) {
        return ScriptedModelClient::Reply::failure(ModelError(std::move(message)));
    }

    inline static const nlohmann::json languageNames{{"en", "English"}, {"ru", "Russian"}, {"uk", "Ukrainian"}};

    TempDir folder;
    TempDir modelsDir;
    SettingsStore settings{
        folder / "config.json", {}, std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>()};
    SharedData shared;
    LocalLlmModelManager models{LocalLlmCatalog({fourByteModel("chat", true), fourByteModel("plain", false)}),
                                modelsDir.path(), HttpConfiguration{}, false};
    Translator translator{shared, settings, &models, [](const LocalLlmModel&) { return EngineDevice::cpu; }};
    ScriptedModelClient client;
    std::mutex providersMutex;
    std::vector<std::string> providers;  // the provider ids asked for a client, in order
    ManualClock clock;
    FakeLanguageRecognizer recognizer;
    AssistEngine engine{translator, clock, recognizer};
};

}  // namespace tolvex::test
