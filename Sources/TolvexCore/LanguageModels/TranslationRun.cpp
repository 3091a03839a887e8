/*
 * Runs sample translations against a server that belongs to the run alone. Control goes from open,
 * which starts the server and hands it over with the settings, to run, once per sentence, and last
 * to close, which stops the server.
 */
#include "LanguageModels/TranslationRun.hpp"

#include <chrono>

#include "Localization/ModelError.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/FreePort.hpp"

namespace tolvex {

std::unique_ptr<TranslationRun> TranslationRun::open(const DiagnosticsTarget& target,
                                                     const LocalLlmModelManager& manager, const Prompts& prompts,
                                                     const SettingsStore& settings, std::stop_token stop) {
    const auto& model = manager.catalog().model(target.model);
    if (!manager.isInstalled(model.id)) throw ModelError::keyed("err.localNotDownloaded");
    auto server = std::make_unique<LocalLlmServer>([] { return std::int64_t{-1}; }, std::chrono::seconds(60), freePort,
                                                   [device = target.device](const LocalLlmModel&) { return device; });
    try {
        server->ensureRunning(model, manager.path(model.id), stop);
    } catch (...) {
        server->stop();
        throw;
    }
    // The client reads its settings from this object, so it asks for the model the server was
    // started with, whatever model the user has chosen.
    ModelSettings fixed(settings);
    fixed.localLlmModel = model.id;
    return std::make_unique<TranslationRun>(std::move(server), std::move(fixed), prompts, manager);
}

TranslationRun::TranslationRun(std::unique_ptr<LocalLlmServer> server, ModelSettings settings, const Prompts& prompts,
                               const LocalLlmModelManager& manager)
    : server_(std::move(server)),
      client_([settings = std::move(settings)] { return settings; }, prompts, manager, *server_) {}

void TranslationRun::run(int index, std::stop_token stop) {
    TranslationRequest request;
    // Index 7 takes sentence 1. The cast comes before the remainder, so a negative index also
    // lands within 0 to 5.
    request.text = std::string(DeviceDiagnostics::sentences[static_cast<std::size_t>(index) % 6]);
    request.targetLang = std::string(DeviceDiagnostics::translationTarget);
    request.sourceLang = std::string(DeviceDiagnostics::translationSource);
    request.style = TranslationStyle::direct;
    client_.translate(request, {}, {}, stop);
}

void TranslationRun::close() noexcept { server_->stop(); }

}  // namespace tolvex
