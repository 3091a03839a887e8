/*
 * Turns a device setting, the offered devices and the speed records into one device and the reason
 * for it. choose() tries its rules in order and returns at the first that answers: a lone device,
 * the user's setting, the voice engine's leaning to the CPU, the smallest usable figure, then a
 * default. Records come through a lookup that the caller passes in, so nothing is kept between
 * calls. The voice rule uses the same fast limit as the speed rating. migrate() only answers what
 * to save and leaves the saving to its caller.
 */
#include "ModelFiles/ModelDevicePolicy.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "Settings/SettingsStore.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

// Spaces and tabs, but not line breaks.
bool isBlankOnLine(char32_t c) { return text::isWhitespace(c) && !text::isNewline(c); }

// The result is a view into the caller's text and must not outlive it. Whole code points are
// removed, so a blank of several bytes is never cut in half.
std::string_view trimmedOnLine(std::string_view text) {
    while (!text.empty()) {
        auto first = text::codePointAt(text, 0);
        if (!isBlankOnLine(first.value)) break;
        text.remove_prefix(first.length);
    }
    while (!text.empty()) {
        auto last = text::codePointBefore(text, text.size());
        if (!isBlankOnLine(last.value)) break;
        text.remove_suffix(last.length);
    }
    return text;
}

bool offers(const std::vector<EngineDevice>& options, EngineDevice device) {
    return std::find(options.begin(), options.end(), device) != options.end();
}

// A record that is not usable counts as none here, so it can neither win a comparison nor be
// reported as a choice's speed.
std::optional<DeviceSpeed> usableRecord(const ModelDevicePolicy::SpeedLookup& measured, EngineDevice device) {
    auto speed = measured(device);
    if (speed && speed->usable()) return speed;
    return std::nullopt;
}

// The offered device with the smallest usable figure; the earlier one wins a tie.
std::optional<ModelDeviceChoice> fastest(const std::vector<EngineDevice>& options,
                                         const ModelDevicePolicy::SpeedLookup& measured) {
    std::optional<ModelDeviceChoice> kept;
    for (auto device : options) {
        auto speed = usableRecord(measured, device);
        // The strict comparison settles ties: with 1.2 for both devices, the one listed first
        // stays.
        if (speed && (!kept || speed->figure < kept->speed->figure))
            kept = ModelDeviceChoice{device, ModelDeviceReason::measured, speed};
    }
    return kept;
}

}  // namespace

std::string_view rawValue(DeviceSetting setting) {
    switch (setting) {
        case DeviceSetting::automatic:
            return "auto";
        case DeviceSetting::cpu:
            return "cpu";
        case DeviceSetting::gpu:
            return "gpu";
    }
    return "auto";
}

namespace DeviceSettings {

// " GPU\t" names the GPU, while "gpu\n" keeps its line break, matches neither name and becomes
// automatic.
DeviceSetting fromStored(std::optional<std::string_view> stored) {
    auto text = text::lowercased(trimmedOnLine(stored.value_or("")));
    if (text == "gpu") return DeviceSetting::gpu;
    if (text == "cpu") return DeviceSetting::cpu;
    return DeviceSetting::automatic;
}

std::optional<EngineDevice> device(DeviceSetting setting) {
    switch (setting) {
        case DeviceSetting::automatic:
            return std::nullopt;
        case DeviceSetting::cpu:
            return EngineDevice::cpu;
        case DeviceSetting::gpu:
            return EngineDevice::gpu;
    }
    return std::nullopt;
}

}  // namespace DeviceSettings

std::string_view rawValue(ModelDeviceReason reason) {
    switch (reason) {
        case ModelDeviceReason::only:
            return "only";
        case ModelDeviceReason::chosen:
            return "chosen";
        case ModelDeviceReason::measured:
            return "measured";
        case ModelDeviceReason::unmeasured:
            return "unmeasured";
    }
    return "only";
}

std::string_view rawValue(SpeedRating rating) {
    switch (rating) {
        case SpeedRating::fast:
            return "fast";
        case SpeedRating::fine:
            return "fine";
        case SpeedRating::slow:
            return "slow";
    }
    return "slow";
}

namespace SpeedRatings {

Limits limits(ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            return {1.0, 2.5};
        case ModelEngine::recognition:
            return {3.0, 6.0};
        case ModelEngine::voice:
            return {1.0, 2.0};
    }
    return {1.0, 2.5};
}

// Both limits are inclusive: for translation 2.5 is still fine and 2.6 is slow.
SpeedRating of(ModelEngine engine, double figure) {
    auto limit = limits(engine);
    if (figure <= limit.fast) return SpeedRating::fast;
    if (figure <= limit.fine) return SpeedRating::fine;
    return SpeedRating::slow;  // NaN too: it compares false with both limits
}

}  // namespace SpeedRatings

namespace DeviceFigures {

// For 0.996 the scale is 100, so 99.6 rounds to 100 and the result is 1.0. The places to show must
// come from decimals(0.996), which is 2; asking with the rounded 1.0 would give 1.
double rounded(double figure) {
    double scale = std::pow(10.0, decimals(figure));
    return std::round(figure * scale) / scale;
}

int decimals(double figure) {
    if (figure < 1) return 2;
    if (figure < 10) return 1;
    return 0;
}

}  // namespace DeviceFigures

namespace ModelDevicePolicy {

// The CPU comes first, which decides ties in fastest().
std::vector<EngineDevice> options(CpuArchitecture architecture, bool gpuBackend) {
    if (architecture == CpuArchitecture::arm64 && gpuBackend) return {EngineDevice::cpu, EngineDevice::gpu};
    return {EngineDevice::cpu};
}

ModelDeviceChoice choose(DeviceSetting setting, const std::vector<EngineDevice>& options, ModelEngine engine,
                         const SpeedLookup& measured) {
    if (options.empty()) return {EngineDevice::cpu, ModelDeviceReason::only, std::nullopt};
    // A lone device wins over the setting: with only the CPU offered, a stored "gpu" still gives
    // the CPU, with the reason `only`.
    if (options.size() == 1) return {options.front(), ModelDeviceReason::only, usableRecord(measured, options.front())};
    // A setting that names a device not in the list is passed over, and the automatic rules below
    // decide.
    if (auto named = DeviceSettings::device(setting); named && offers(options, *named))
        return {*named, ModelDeviceReason::chosen, usableRecord(measured, *named)};
    if (engine == ModelEngine::voice && offers(options, EngineDevice::cpu)) {
        // The voice engine stays on the CPU until it is measured, and whenever the CPU is fast enough.
        if (!measured(EngineDevice::cpu)) return {EngineDevice::cpu, ModelDeviceReason::unmeasured, std::nullopt};
        // A CPU record that exists but is unusable gets past the check above and leaves this
        // empty, so the general rules decide. So does a usable 1.4, above the voice limit of 1.0:
        // a GPU figure of 1.2 then wins, but without a usable GPU record the CPU stays.
        auto cpu = usableRecord(measured, EngineDevice::cpu);
        if (cpu && cpu->figure <= SpeedRatings::limits(ModelEngine::voice).fast)
            return {EngineDevice::cpu, ModelDeviceReason::measured, cpu};
    }
    if (auto best = fastest(options, measured)) return *best;
    // Reached only when no offered device has a usable record.
    auto fallback = offers(options, EngineDevice::gpu) ? EngineDevice::gpu : EngineDevice::cpu;
    return {fallback, ModelDeviceReason::unmeasured, std::nullopt};
}

std::map<std::string, std::string> migrate(const IsStored& isStored, const SettingsMap& settings) {
    // One stored key of any engine is enough to stop, so the old setting never overrides a choice
    // made under the new keys.
    for (auto engine : ModelEngines::allCases) {
        if (isStored(ModelEngines::settingKey(engine))) return {};
    }
    // Asks for the key itself, so that whatever text() answers for an unstored setting is not
    // migrated.
    if (!isStored(SettingsKeys::interpreterTtsDevice.key)) return {};
    auto old = text::lowercased(SettingsStore::text(settings, SettingsKeys::interpreterTtsDevice));
    if (old == "cpu" || old == "gpu") return {{std::string(ModelEngines::settingKey(ModelEngine::voice)), old}};
    return {};
}

}  // namespace ModelDevicePolicy

std::ostream& operator<<(std::ostream& out, const ModelDeviceChoice& modelDeviceChoice) {
    return FieldPrinter(out)("device", modelDeviceChoice.device)("reason", modelDeviceChoice.reason)(
               "speed", modelDeviceChoice.speed)
        .done();
}

}  // namespace tolvex
