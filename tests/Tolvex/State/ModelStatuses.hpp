#pragma once

#include "PageKit/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex::test {

// Sets the engine's status record as its manager would report it: installed or not, downloading or not. The
// translation record is the one of the current model, alone.
inline void setModelStatus(AppState& state, ModelEngine engine, bool installed, bool downloading = false) {
    switch (engine) {
        case ModelEngine::translation: {
            LocalLlmStatus status;
            status.modelId = SModelLine::model(state.ui(), state.models(), state.settings(), engine).id;
            status.installed = installed;
            status.downloading = downloading;
            state.models().localStatus.set({{status.modelId, status}});
            return;
        }
        case ModelEngine::recognition: {
            WhisperModelStatus status;
            status.installed = installed;
            status.downloading = downloading;
            state.models().whisperStatus.set(status);
            return;
        }
        case ModelEngine::voice: {
            SupertonicStatus status;
            status.installed = installed;
            status.downloading = downloading;
            state.models().supertonicStatus.set(status);
            return;
        }
    }
}

}  // namespace tolvex::test
