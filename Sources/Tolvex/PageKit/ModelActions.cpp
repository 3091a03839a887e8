/*
 * Each action picks the engine's manager in a switch and, for downloads and deletions, hands the
 * file work to the models' jobs, so the caller gets control back without waiting for it.
 * Cancelling calls the manager directly instead. A job outlives the call that queued it, so its
 * lambda takes pointers to the managers and servers and its own copy of the model name. Removing a
 * model also has an order to keep: whatever uses the files is stopped first.
 */
#include "PageKit/ModelActions.hpp"

#include <QPointer>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/DictationService.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "State/ModelJobs.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex::ModelActions {

namespace {

// The removal is split over two threads: the stops run on the caller's, the deletion on a worker,
// and the settings are touched again only from the main queue.
void removeSpeechModel(ModelsState& models, SettingsState& settings, const ServiceLinks& links) {
    // The dictation and the servers let go of the model here, before its files go on the worker.
    if (DictationService* dictation = links.dictation()) dictation->cancel();
    models.whisperPool().stop();
    // The settings outlive the models, so a job that finds the models still there finds the settings too.
    models.modelJobs().start([whisper = &models.whisperModels(), main = MainQueue::shared(), alive = QPointer(&models),
                              settings = &settings] {
        whisper->deleteModel();
        // Dictation is applied again without its local recogniser.
        main->post([alive, settings] {
            // `alive` is tested inside the posted call and not in the job, because the models may
            // go while the files are being deleted; the settings pointer is used only after that
            // test passes.
            if (alive) settings->onSaved({"dictationEnabled"});
        });
    });
}

}  // namespace

void download(ModelsState& models, SettingsState& settings, ModelEngine engine, const std::string& model) {
    auto& jobs = models.modelJobs();
    switch (engine) {
        case ModelEngine::translation:
            // The name is captured by value, since the caller's string may be gone when the job
            // runs.
            jobs.start([manager = &models.localModels(), model] { manager->download(model); });
            return;
        case ModelEngine::recognition:
            // Recognition has its own entry in the jobs because a step follows its download; the
            // other two engines need none here.
            jobs.downloadRecognition([&settings] { settings.onSaved({"dictationEnabled"}); });
            return;
        case ModelEngine::voice:
            jobs.start([manager = &models.supertonicModels()] { manager->download(false); });
            return;
    }
}

void cancel(ModelsState& models, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            models.localModels().cancel();
            return;
        case ModelEngine::recognition:
            models.whisperModels().cancel();
            return;
        case ModelEngine::voice:
            models.supertonicModels().cancel();
            return;
    }
}

void removePaused(ModelsState& models, ModelEngine engine, const std::string& model) {
    auto& jobs = models.modelJobs();
    switch (engine) {
        case ModelEngine::translation:
            jobs.start([manager = &models.localModels(), model] { manager->removePaused(model); });
            return;
        case ModelEngine::recognition:
            jobs.start([manager = &models.whisperModels()] { manager->removePaused(); });
            return;
        case ModelEngine::voice:
            jobs.start([manager = &models.supertonicModels()] { manager->removePaused(); });
            return;
    }
}

void remove(ModelsState& models, SettingsState& settings, const ServiceLinks& links, ModelEngine engine,
            const std::string& model) {
    switch (engine) {
        case ModelEngine::translation:
            // Both steps share one job, so the wait blocks the worker and not the caller, and the
            // deletion cannot begin before stopAndWait returns.
            models.modelJobs().start(
                [server = &models.translator().localServer(), manager = &models.localModels(), model] {
                    server->stopAndWait();
                    manager->deleteModel(model);
                });
            return;
        case ModelEngine::recognition:
            removeSpeechModel(models, settings, links);
            return;
        case ModelEngine::voice:
            models.modelJobs().start([server = &models.supertonic(), manager = &models.supertonicModels()] {
                server->stopAndWait();
                manager->deleteModel();
            });
            return;
    }
}

}  // namespace tolvex::ModelActions
