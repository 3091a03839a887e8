#include "InterpreterService/InterpreterModelSource.hpp"

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterService/InterpreterUsage.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex::InterpreterModelSource {

bool inCloud(std::string_view provider, bool cloudRecognition, bool extraQuality) {
    return (!provider.empty() && provider != "local") || cloudRecognition || extraQuality;
}

bool inCloud(const SettingsState& settings, const ModelsState& models, std::string_view provider) {
    return inCloud(provider, models.speechSource(SettingsKeys::interpreterAsrProvider) == SpeechSource::cloud,
                   InterpreterModels::extraQuality(settings.store().all()));
}

bool inCloud(const SettingsState& settings, const ModelsState& models, const InterpreterObserved* observed) {
    return inCloud(
        settings, models,
        observed ? InterpreterUsage::provider(*observed, models) : models.translator().interpreterProvider());
}

}  // namespace tolvex::InterpreterModelSource
