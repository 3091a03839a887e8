#include "PageKit/ModelActions.hpp"

#include <QPointer>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/DictationService.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "State/AppState.hpp"
#include "State/ModelJobs.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex::ModelActions {

namespace {

void removeSpeechModel(AppState& state) {
    // The dictation and the servers let go of the model here, before its files go on the worker.
    if (DictationService* dictation = state.dictation()) dictation->cancel();
    state.whisperPool().stop();
    state.modelJobs().start([models = &state.whisperModels(), main = MainQueue::shared(), alive = QPointer(&state)] {
        models->deleteModel();
        // Dictation is applied again without its local recogniser.
        main->post([alive] {
            if (alive) alive->settings().onSaved({"dictationEnabled"});
        });
    });
}

}  // namespace

void download(AppState& state, ModelEngine engine, const std::string& model) {
    auto& jobs = state.modelJobs();
    switch (engine) {
        case ModelEngine::translation:
            jobs.start([models = &state.localModels(), model] { models->download(model); });
            return;
        case ModelEngine::recognition:
            jobs.downloadRecognition([](AppState& state) { state.settings().onSaved({"dictationEnabled"}); });
            return;
        case ModelEngine::voice:
            jobs.start([models = &state.supertonicModels()] { models->download(false); });
            return;
    }
}

void cancel(AppState& state, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            state.localModels().cancel();
            return;
        case ModelEngine::recognition:
            state.whisperModels().cancel();
            return;
        case ModelEngine::voice:
            state.supertonicModels().cancel();
            return;
    }
}

void removePaused(AppState& state, ModelEngine engine, const std::string& model) {
    auto& jobs = state.modelJobs();
    switch (engine) {
        case ModelEngine::translation:
            jobs.start([models = &state.localModels(), model] { models->removePaused(model); });
            return;
        case ModelEngine::recognition:
            jobs.start([models = &state.whisperModels()] { models->removePaused(); });
            return;
        case ModelEngine::voice:
            jobs.start([models = &state.supertonicModels()] { models->removePaused(); });
            return;
    }
}

void remove(AppState& state, ModelEngine engine, const std::string& model) {
    switch (engine) {
        case ModelEngine::translation:
            state.modelJobs().start([server = &state.translator().localServer(), models = &state.localModels(), model] {
                server->stopAndWait();
                models->deleteModel(model);
            });
            return;
        case ModelEngine::recognition:
            removeSpeechModel(state);
            return;
        case ModelEngine::voice:
            state.modelJobs().start([server = &state.supertonic(), models = &state.supertonicModels()] {
                server->stopAndWait();
                models->deleteModel();
            });
            return;
    }
}

}  // namespace tolvex::ModelActions
