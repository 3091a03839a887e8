#pragma once

#include <memory>
#include <stop_token>

#include "LanguageModels/LocalLlmClient.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "LanguageModels/Prompts.hpp"
#include "ModelFiles/DiagnosticsRun.hpp"

namespace tolvex {

class LocalLlmModelManager;
class SettingsStore;

// The translation unit of a speed check: a llama-server of its own on the target's device, never stopped for
// idleness, and a client over it that translates fixed English sentences into German; the figure is seconds
// per sentence.
class TranslationRun final : public DiagnosticsRun {
public:
    // Starts llama-server with the target's model and waits until it answers. Throws ModelError
    // "err.localNotDownloaded" when the manager does not report the model installed, what the server's start
    // throws (the server is stopped first), or CancellationError. `manager` must outlive the run.
    static std::unique_ptr<TranslationRun> open(const DiagnosticsTarget& target, const LocalLlmModelManager& manager,
                                                const Prompts& prompts, const SettingsStore& settings,
                                                std::stop_token stop = {});

    TranslationRun(std::unique_ptr<LocalLlmServer> server, ModelSettings settings, const Prompts& prompts,
                   const LocalLlmModelManager& manager);

    LocalLlmServer& server() const { return *server_; }

    double scale() const override { return 1; }
    // Translates sentence index % 6 from English into German in the direct style; the text is not used.
    void run(int index, std::stop_token stop) override;
    void close() noexcept override;

private:
    std::unique_ptr<LocalLlmServer> server_;
    LocalLlmClient client_;
};

}  // namespace tolvex
