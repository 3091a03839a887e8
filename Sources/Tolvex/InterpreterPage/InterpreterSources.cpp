/*
 * Builds the source menu and the labels for the current source and language. The menu and the
 * source label share one set of ids, "system", "mic:default" and "mic:" plus a device's uid, so a
 * change to the format must be made in both.
 */
#include "InterpreterPage/InterpreterSources.hpp"

#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Text/LanguageNames.hpp"

namespace tolvex::InterpreterSources {

std::vector<DSOption<std::string>> options(const KitContext& ui, const std::vector<AudioDevices::Input>& devices) {
    std::vector<DSOption<std::string>> options{DSOption<std::string>::item("system", ui.t()("ws.systemSound")),
                                               DSOption<std::string>::item("mic:default", ui.t()("ws.microphone"))};
    // Added only when devices follow, so the menu never ends in a separator.
    if (!devices.empty()) options.push_back(DSOption<std::string>::separator());
    for (const auto& device : devices) options.push_back(DSOption<std::string>::item("mic:" + device.uid, device.name));
    return options;
}

std::string sourceLabel(const KitContext& ui, const InterpreterObserved& observed,
                        const std::vector<AudioDevices::Input>& devices) {
    const std::string& source = observed.source();
    if (source == "system") return ui.t()("ws.systemSound");
    if (source == "mic:default") return ui.t()("ws.microphone");
    // Compares ids in the form the menu builds them; names play no part, so two devices with equal
    // names stay distinct.
    for (const auto& device : devices)
        if ("mic:" + device.uid == source) return device.name;
    return ui.t()("ws.otherDevice");
}

std::string heardLabel(const KitContext& ui, const InterpreterObserved& observed) {
    // A chosen language wins outright; a detected one is looked at only under "auto", and until
    // there is one the label says detection is on.
    if (observed.sourceLang() != "auto") return LanguageNames::inInterface(observed.sourceLang(), ui);
    if (const auto& detected = observed.detectedLang())
        return ui.t()("ws.detected", {{"lang", LanguageNames::inInterface(*detected, ui)}});
    return ui.t()("ws.autoDetect");
}

}  // namespace tolvex::InterpreterSources
