/*
 * Turns the requested value into engines, collects their downloaded models and hands the resulting
 * targets to the diagnostics for measuring. The report is written in the completion callback,
 * which reads the stored speeds and the automatic choices afresh and then ends the process with
 * the exit code.
 */
#include "SelfCheck/DeviceSpeedCheck.hpp"

#include <chrono>
#include <vector>

#include "ModelFiles/ModelDeviceResolver.hpp"
#include "SelfCheck/DebugNumbers.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "State/ModelDiagnostics.hpp"

namespace tolvex {

namespace {

std::vector<ModelEngine> enginesOf(const std::string& value) {
    // A recognised name gives a list of one, so the caller loops the same way in both cases.
    if (const auto engine = ModelEngines::fromRawValue(value)) return {*engine};
    return {ModelEngines::allCases.begin(), ModelEngines::allCases.end()};
}

std::string resultLine(const DiagnosticsTarget& target, const DeviceSpeed& speed) {
    // A failed measurement still prints its load time and runs; just the figure gives way to the
    // word.
    const std::string figure = speed.failed ? "failed" : DebugNumbers::fixed(speed.figure, 3);
    return "[devices] " + target.key() + ": " + figure + " (load " + DebugNumbers::fixed(speed.loadSeconds, 1) +
           " s, " + std::to_string(speed.runs) + " runs)";
}

}  // namespace

void DeviceSpeedCheck::run(const std::string& value, ModelDiagnostics& diagnostics, const ModelDeviceResolver& devices,
                           const DebugSystem& system) {
    const auto engines = enginesOf(value);
    std::vector<ModelDiagnostics::Model> models;
    for (const auto engine : engines) {
        const auto downloaded = diagnostics.downloaded(engine);
        models.insert(models.end(), downloaded.begin(), downloaded.end());
    }
    const auto targets = diagnostics.targets(models);
    std::string keys;
    for (const auto& target : targets) keys += (keys.empty() ? "" : ", ") + target.key();
    system.print("[devices] measuring " + keys);
    const auto start = system.now();
    // The diagnostics and the resolver are captured by reference and must outlive the measurement;
    // the rest is copied, as the callback may run after this function has returned.
    diagnostics.measure(targets, [&diagnostics, &devices, system, engines, targets, start](bool measured) {
        // A target without a stored speed gets no line.
        for (const auto& target : targets)
            if (const auto speed = devices.speeds().of(target.engine, target.model, target.device))
                system.print(resultLine(target, *speed));
        for (const auto engine : engines)
            for (const auto& model : diagnostics.downloaded(engine))
                system.print("[devices] automatic " + std::string(rawValue(engine)) + "/" + model.id + ": " +
                             std::string(rawValue(devices.choice(engine, model.id).device)));
        // The cast drops the fraction: 59.9 s prints as 59.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(system.now() - start).count();
        system.print(std::string("[devices] ") + (measured ? "done" : "not measured") + " in " +
                     std::to_string(seconds) + " s");
        // Having nothing to measure is no failure: with no targets the code is 0 whatever
        // `measured` says.
        system.exit(!measured && !targets.empty() ? 1 : 0);
    });
}

}  // namespace tolvex
