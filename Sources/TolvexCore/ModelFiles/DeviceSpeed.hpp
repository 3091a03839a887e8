#pragma once

#include <array>
#include <chrono>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Settings/SettingsTexts.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

// The kinds of local model work, each of which can run on the CPU or the GPU.
enum class ModelEngine { translation, recognition, voice };

// The compute devices.
enum class EngineDevice { cpu, gpu };

// The case names.
std::string_view rawValue(ModelEngine engine);
std::string_view rawValue(EngineDevice device);

// Encoded and decoded as the raw value; decoding any other text throws.
void to_json(nlohmann::json& json, ModelEngine engine);
void from_json(const nlohmann::json& json, ModelEngine& engine);
void to_json(nlohmann::json& json, EngineDevice device);
void from_json(const nlohmann::json& json, EngineDevice& device);

namespace ModelEngines {

inline constexpr std::array<ModelEngine, 3> allCases{ModelEngine::translation, ModelEngine::recognition,
                                                     ModelEngine::voice};

std::optional<ModelEngine> fromRawValue(std::string_view raw);

// The engine's device setting ("translationDevice", "recognitionDevice", "voiceDevice"), and its key.
const SettingsKeys::TextSetting& deviceSetting(ModelEngine engine);
std::string_view settingKey(ModelEngine engine);

// How many timed runs the speed check makes: 3 for recognition, 5 for the others.
int timedRuns(ModelEngine engine);

}  // namespace ModelEngines

namespace EngineDevices {

inline constexpr std::array<EngineDevice, 2> allCases{EngineDevice::cpu, EngineDevice::gpu};

std::optional<EngineDevice> fromRawValue(std::string_view raw);

}  // namespace EngineDevices

// One speed measurement of a model on a device. `figure` is seconds per unit of the engine's work (lower is
// faster; 0 when the measurement failed).
struct DeviceSpeed {
    ModelEngine engine = ModelEngine::translation;
    std::string model;
    EngineDevice device = EngineDevice::cpu;
    double figure = 0;
    bool failed = false;
    std::chrono::system_clock::time_point at;  // when the measurement ended
    std::string appVersion;
    double loadSeconds = 0;  // from asking for the model until it was ready
    int runs = 0;            // how many timed runs the figure is the median of

    // Not failed, and the figure is finite and greater than 0: only such records take part in device choice.
    bool usable() const;

    bool operator==(const DeviceSpeed&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const DeviceSpeed& deviceSpeed);

// A JSON object with the nine field names as keys, "at" as an ISO 8601 UTC date in whole seconds ("...T...Z").
// Decoding needs all nine keys with values of their types; it throws otherwise (an unknown engine or device
// text, a date that is not ISO 8601, a fractional "runs").
void to_json(nlohmann::json& json, const DeviceSpeed& speed);
void from_json(const nlohmann::json& json, DeviceSpeed& speed);

}  // namespace tolvex
