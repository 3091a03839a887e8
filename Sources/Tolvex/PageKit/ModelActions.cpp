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
    if (DictationService* dictation = state.links().dictation()) dictation->cancel();
    state.models().whisperPool().stop();
    state.models().modelJobs().start(
        [models = &state.models().whisperModels(), main = MainQueue::shared(), alive = QPointer(&state)] {
            models->deleteModel();
            // Dictation is applied again without its local recogniser.
            main->post([alive] {
                if (alive) alive->settings().onSaved({"dictationEnabled"});
            });
        });
}

}  // namespace

void download(AppState& state, ModelEngine engine, const std::string& model) {
    auto& jobs = state.models().modelJobs();
    switch (engine) {
        case ModelEngine::translation:
            jobs.start([models = &state.models().localModels(), model] { models->download(model); });
            return;
        case ModelEngine::recognition:
            jobs.downloadRecognition([&state] { state.settings().onSaved({"dictationEnabled"}); });
            return;
        case ModelEngine::voice:
            jobs.start([models = &state.models().supertonicModels()] { models->download(false); });
            return;
    }
}

void cancel(AppState& state, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            state.models().localModels().cancel();
            return;
        case ModelEngine::recognition:
            state.models().whisperModels().cancel();
            return;
        case ModelEngine::voice:
            state.models().supertonicModels().cancel();
            return;
    }
}

void removePaused(AppState& state, ModelEngine engine, const std::string& model) {
    auto& jobs = state.models().modelJobs();
    switch (engine) {
        case ModelEngine::translation:
            jobs.start([models = &state.models().localModels(), model] { models->removePaused(model); });
            return;
        case ModelEngine::recognition:
            jobs.start([models = &state.models().whisperModels()] { models->removePaused(); });
            return;
        case ModelEngine::voice:
            jobs.start([models = &state.models().supertonicModels()] { models->removePaused(); });
            return;
    }
}

void remove(AppState& state, ModelEngine engine, const std::string& model) {
    switch (engine) {
        case ModelEngine::translation:
            state.models().modelJobs().start(
                [server = &state.models().translator().localServer(), models = &state.models().localModels(), model] {
                    server->stopAndWait();
                    models->deleteModel(model);
                });
            return;
        case ModelEngine::recognition:
            removeSpeechModel(state);
            return;
        case ModelEngine::voice:
            state.models().modelJobs().start(
                [server = &state.models().supertonic(), models = &state.models().supertonicModels()] {
                    server->stopAndWait();
                    models->deleteModel();
                });
            return;
    }
}

}  // namespace tolvex::ModelActions
