#include "PageKit/SModelWatch.hpp"

#include "State/AppState.hpp"

namespace tolvex {

namespace {

const ObservedSignal& modelStatusChanges(const ModelsState& models, ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            return models.localStatus.changes();
        case ModelEngine::recognition:
            return models.whisperStatus.changes();
        case ModelEngine::voice:
            return models.supertonicStatus.changes();
    }
    return models.localStatus.changes();
}

}  // namespace

void watchModel(AppState& state, ModelEngine engine, QObject* receiver, const std::function<void()>& changed) {
    QObject::connect(&modelStatusChanges(state.models(), engine), &ObservedSignal::changed, receiver, changed);
    state.settings().version.onChange(receiver, changed);
    state.ui().texts.onChange(receiver, changed);
    QObject::connect(&state.models().diagnostics(), &ModelDiagnostics::versionChanged, receiver, changed);
    QObject::connect(&state.models().diagnostics(), &ModelDiagnostics::targetsChanged, receiver, changed);
}

}  // namespace tolvex
