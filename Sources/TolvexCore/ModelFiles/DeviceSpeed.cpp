/*
 * Converts speed measurements and their enums to and from JSON, and holds the per-engine facts a
 * speed check needs. Enums travel as their raw texts through decodeRaw, while a whole record is
 * read member by member, with the JSON kind checked before each conversion. Failures raised here
 * are nlohmann exceptions, so a caller can catch json::exception for a bad record. usable sits
 * apart from decoding: a failed record decodes well but does not count as usable.
 */
#include "ModelFiles/DeviceSpeed.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Text/FieldPrinter.hpp"
#include "Text/InternetDate.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// Turns a raw text into its enum case; out is assigned only after a match, so a throw leaves it as
// it was.
template <class Enum, std::size_t N>
void decodeRaw(const json& value, const std::array<Enum, N>& cases, Enum& out) {
    auto parsed = caseWithRawValue(cases, value.get<std::string>());
    if (!parsed) throw json::other_error::create(501, "unknown case: " + value.dump(), &value);
    out = *parsed;
}

// The member `key`, which must be there and of the JSON kind that `is` tells: get<>() alone would read a flag as
// a number and a fraction as an integer.
const json& member(const json& object, const char* key, bool (json::*is)() const noexcept) {
    // at throws when the key is missing, so absent and mistyped members both end in a JSON
    // exception.
    const auto& value = object.at(key);
    if (!(value.*is)()) throw json::type_error::create(302, std::string("wrong type of ") + key, &object);
    return value;
}

}  // namespace

std::string_view rawValue(ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            return "translation";
        case ModelEngine::recognition:
            return "recognition";
        case ModelEngine::voice:
            return "voice";
    }
    // Reached only by a value outside the enum, such as one made by a cast; it then counts as
    // translation.
    return "translation";
}

std::string_view rawValue(EngineDevice device) { return device == EngineDevice::gpu ? "gpu" : "cpu"; }

void to_json(json& out, ModelEngine engine) { out = std::string(rawValue(engine)); }
void from_json(const json& in, ModelEngine& engine) { decodeRaw(in, ModelEngines::allCases, engine); }
void to_json(json& out, EngineDevice device) { out = std::string(rawValue(device)); }
void from_json(const json& in, EngineDevice& device) { decodeRaw(in, EngineDevices::allCases, device); }

namespace ModelEngines {

std::optional<ModelEngine> fromRawValue(std::string_view raw) { return caseWithRawValue(allCases, raw); }

const SettingsKeys::TextSetting& deviceSetting(ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation:
            return SettingsKeys::translationDevice;
        case ModelEngine::recognition:
            return SettingsKeys::recognitionDevice;
        case ModelEngine::voice:
            return SettingsKeys::voiceDevice;
    }
    return SettingsKeys::translationDevice;
}

std::string_view settingKey(ModelEngine engine) { return deviceSetting(engine).key; }

int timedRuns(ModelEngine engine) { return engine == ModelEngine::recognition ? 3 : 5; }

}  // namespace ModelEngines

namespace EngineDevices {

std::optional<EngineDevice> fromRawValue(std::string_view raw) { return caseWithRawValue(allCases, raw); }

}  // namespace EngineDevices

// isfinite is needed for infinity, which passes figure > 0; NaN already fails that comparison.
bool DeviceSpeed::usable() const { return !failed && figure > 0 && std::isfinite(figure); }

void to_json(json& out, const DeviceSpeed& speed) {
    // The nested enums go through their own to_json above. An infinite or NaN figure would be
    // dumped as null, which from_json refuses as not a number.
    out = {{"engine", speed.engine},
           {"model", speed.model},
           {"device", speed.device},
           {"figure", speed.figure},
           {"failed", speed.failed},
           {"at", InternetDate::format(speed.at, false)},
           {"appVersion", speed.appVersion},
           {"loadSeconds", speed.loadSeconds},
           {"runs", speed.runs}};
}

void from_json(const json& in, DeviceSpeed& speed) {
    // Filled apart and moved over at the end, so a member that throws halfway leaves speed
    // untouched.
    DeviceSpeed decoded;
    member(in, "engine", &json::is_string).get_to(decoded.engine);
    decoded.model = member(in, "model", &json::is_string).get<std::string>();
    member(in, "device", &json::is_string).get_to(decoded.device);
    decoded.figure = member(in, "figure", &json::is_number).get<double>();
    decoded.failed = member(in, "failed", &json::is_boolean).get<bool>();
    auto at = InternetDate::parse(member(in, "at", &json::is_string).get_ref<const std::string&>(), false);
    if (!at) throw json::other_error::create(501, "not an ISO 8601 date", &in);
    decoded.at = *at;
    decoded.appVersion = member(in, "appVersion", &json::is_string).get<std::string>();
    decoded.loadSeconds = member(in, "loadSeconds", &json::is_number).get<double>();
    // Stricter than is_number: 5 passes, while 5.0 is a floating-point value to the JSON library
    // and throws.
    decoded.runs = member(in, "runs", &json::is_number_integer).get<int>();
    speed = std::move(decoded);
}

std::ostream& operator<<(std::ostream& out, const DeviceSpeed& deviceSpeed) {
    return FieldPrinter(out)("engine", deviceSpeed.engine)("model", deviceSpeed.model)("device", deviceSpeed.device)(
               "figure", deviceSpeed.figure)("failed", deviceSpeed.failed)("at", deviceSpeed.at)(
               "appVersion", deviceSpeed.appVersion)("loadSeconds", deviceSpeed.loadSeconds)("runs", deviceSpeed.runs)
        .done();
}

}  // namespace tolvex
