#pragma once

#include <array>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/CpuArchitecture.hpp"
#include "ModelFiles/DeviceSpeed.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

// The user's device setting of an engine, stored as its raw value under ModelEngines::settingKey().
// `automatic` stands for the stored text "auto" (`auto` is a C++ keyword).
enum class DeviceSetting { automatic, cpu, gpu };

std::string_view rawValue(DeviceSetting setting);  // "auto", "cpu", "gpu"

namespace DeviceSettings {

inline constexpr std::array<DeviceSetting, 3> allCases{DeviceSetting::automatic, DeviceSetting::cpu,
                                                       DeviceSetting::gpu};

// The stored text with spaces and tabs (not line breaks) trimmed, lower-cased: "gpu" or "cpu" name a device;
// anything else, none included, is automatic.
DeviceSetting fromStored(std::optional<std::string_view> stored);

// The device the setting names; none for automatic.
std::optional<EngineDevice> device(DeviceSetting setting);

}  // namespace DeviceSettings

// Why a device was chosen.
enum class ModelDeviceReason {
    only,       // the only device offered (or none is)
    chosen,     // the user's setting names it
    measured,   // speed records decided
    unmeasured  // no usable record decided; a default was taken
};

std::string_view rawValue(ModelDeviceReason reason);

struct ModelDeviceChoice {
    EngineDevice device = EngineDevice::cpu;
    ModelDeviceReason reason = ModelDeviceReason::only;
    std::optional<DeviceSpeed> speed;  // the chosen device's usable record, where the rule looked one up

    bool operator==(const ModelDeviceChoice&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const ModelDeviceChoice& modelDeviceChoice);

// How a figure compares with the engine's limits.
enum class SpeedRating { fast, fine, slow };

std::string_view rawValue(SpeedRating rating);

namespace SpeedRatings {

struct Limits {
    double fast = 0;  // fast up to this figure
    double fine = 0;  // fine up to this one
};

Limits limits(ModelEngine engine);

// Fast up to the fast limit, fine up to the fine limit, else slow; NaN is slow.
SpeedRating of(ModelEngine engine, double figure);

}  // namespace SpeedRatings

// How figures (seconds) are shown: rounded half away from zero to `decimals` places, both from the same
// unrounded figure (9.96 shows as 10.0).
namespace DeviceFigures {

double rounded(double figure);  // two decimals below 1, one below 10, else whole
int decimals(double figure);    // 2 below 1, 1 below 10, else 0

}  // namespace DeviceFigures

// The rules of the device choice, without state.
namespace ModelDevicePolicy {

// Whether this build carries a GPU back end for the local engines. The Linux builds run them on the CPU only.
inline constexpr bool gpuBackendBuilt = false;

// The devices offered for every engine: cpu and gpu on arm64 when a GPU back end is built, else cpu alone.
std::vector<EngineDevice> options(CpuArchitecture architecture, bool gpuBackend = gpuBackendBuilt);

// The device's speed record, if any; it may be asked more than once per device.
using SpeedLookup = std::function<std::optional<DeviceSpeed>(EngineDevice)>;

// Picks the device for an engine from the setting, the offered devices and the records. With both devices and
// nothing measured, voice starts on the CPU and the others on the GPU; voice stays on a fast CPU.
ModelDeviceChoice choose(DeviceSetting setting, const std::vector<EngineDevice>& options, ModelEngine engine,
                         const SpeedLookup& measured);

// Whether a settings key is stored.
using IsStored = std::function<bool(std::string_view key)>;

// Moves the old single interpreterTtsDevice setting ("cpu" or "gpu", any case, untrimmed) of these settings to
// voiceDevice when none of the three engine keys is stored yet. Answers the keys to save (empty when nothing
// changes); the old key stays.
std::map<std::string, std::string> migrate(const IsStored& isStored, const SettingsMap& settings);

}  // namespace ModelDevicePolicy

}  // namespace tolvex
