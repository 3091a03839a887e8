/*
 * Joins everything that a local model's row depends on into one callback. `modelStatusChanges`
 * picks the status signal of the row's engine, and `watchModel` connects it, the settings, the
 * interface texts and the diagnostics to the same function.
 */
#include "PageKit/SModelWatch.hpp"

#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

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

// Makes no first call, so the caller draws its initial state itself. The sources are connected
// separately, so an event that touches two of them runs `changed` twice.
void watchModel(const InterfaceState& ui, const ModelsState& models, const SettingsState& settings, ModelEngine engine,
                QObject* receiver, const std::function<void()>& changed) {
    QObject::connect(&modelStatusChanges(models, engine), &ObservedSignal::changed, receiver, changed);
    settings.version.onChange(receiver, changed);
    ui.texts.onChange(receiver, changed);
    QObject::connect(&models.diagnostics(), &ModelDiagnostics::versionChanged, receiver, changed);
    QObject::connect(&models.diagnostics(), &ModelDiagnostics::targetsChanged, receiver, changed);
}

}  // namespace tolvex
