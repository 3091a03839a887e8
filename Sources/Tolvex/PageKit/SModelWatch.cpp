#include "PageKit/SModelWatch.hpp"

#include "State/AppState.hpp"

namespace tolvex {

namespace {

void (AppState::*statusSignal(ModelEngine engine))() {
    switch (engine) {
        case ModelEngine::translation:
            return &AppState::localStatusChanged;
        case ModelEngine::recognition:
            return &AppState::whisperStatusChanged;
        case ModelEngine::voice:
            return &AppState::supertonicStatusChanged;
    }
    return &AppState::localStatusChanged;
}

}  // namespace

void watchModel(AppState& state, ModelEngine engine, QObject* receiver, const std::function<void()>& changed) {
    QObject::connect(&state, statusSignal(engine), receiver, changed);
    QObject::connect(&state, &AppState::settingsVersionChanged, receiver, changed);
    state.ui().texts.onChange(receiver, changed);
    QObject::connect(&state.diagnostics(), &ModelDiagnostics::versionChanged, receiver, changed);
    QObject::connect(&state.diagnostics(), &ModelDiagnostics::targetsChanged, receiver, changed);
}

}  // namespace tolvex
