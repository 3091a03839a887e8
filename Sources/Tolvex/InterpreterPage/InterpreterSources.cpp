#include "InterpreterPage/InterpreterSources.hpp"

#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "State/AppState.hpp"

namespace tolvex::InterpreterSources {

std::vector<DSOption<std::string>> options(const AppState& state, const std::vector<AudioDevices::Input>& devices) {
    std::vector<DSOption<std::string>> options{
        DSOption<std::string>::item("system", state.ui().t()("ws.systemSound")),
        DSOption<std::string>::item("mic:default", state.ui().t()("ws.microphone"))};
    if (!devices.empty()) options.push_back(DSOption<std::string>::separator());
    for (const auto& device : devices) options.push_back(DSOption<std::string>::item("mic:" + device.uid, device.name));
    return options;
}

std::string sourceLabel(const AppState& state, const InterpreterObserved& observed,
                        const std::vector<AudioDevices::Input>& devices) {
    const std::string& source = observed.source();
    if (source == "system") return state.ui().t()("ws.systemSound");
    if (source == "mic:default") return state.ui().t()("ws.microphone");
    for (const auto& device : devices)
        if ("mic:" + device.uid == source) return device.name;
    return state.ui().t()("ws.otherDevice");
}

std::string heardLabel(const AppState& state, const InterpreterObserved& observed) {
    if (observed.sourceLang() != "auto") return LanguageNames::inInterface(observed.sourceLang(), state.ui());
    if (const auto& detected = observed.detectedLang())
        return state.ui().t()("ws.detected", {{"lang", LanguageNames::inInterface(*detected, state.ui())}});
    return state.ui().t()("ws.autoDetect");
}

}  // namespace tolvex::InterpreterSources
