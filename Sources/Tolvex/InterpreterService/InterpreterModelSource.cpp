#include "InterpreterService/InterpreterModelSource.hpp"

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterService/InterpreterUsage.hpp"
#include "State/AppState.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex::InterpreterModelSource {

bool inCloud(std::string_view provider, bool cloudRecognition, bool extraQuality) {
    return (!provider.empty() && provider != "local") || cloudRecognition || extraQuality;
}

bool inCloud(const AppState& state, std::string_view provider) {
    return inCloud(provider, state.models().speechSource(SettingsKeys::interpreterAsrProvider) == SpeechSource::cloud,
                   InterpreterModels::extraQuality(state.settings().store().all()));
}

bool inCloud(const AppState& state, const InterpreterObserved* observed) {
    return inCloud(state, observed ? InterpreterUsage(*observed, state).provider()
                                   : state.models().translator().interpreterProvider());
}

}  // namespace tolvex::InterpreterModelSource
