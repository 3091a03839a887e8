#include "ModelFiles/DeviceSpeed.hpp"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace tolvex {

namespace {

using nlohmann::json;
using Date = std::chrono::system_clock::time_point;

template <class Enum, std::size_t N>
std::optional<Enum> parsedRaw(const std::array<Enum, N>& cases, std::string_view raw) {
    for (auto value : cases) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

template <class Enum, std::size_t N>
void decodeRaw(const json& value, const std::array<Enum, N>& cases, Enum& out) {
    auto parsed = parsedRaw(cases, value.get<std::string>());
    if (!parsed) throw json::other_error::create(501, "unknown case: " + value.dump(), &value);
    out = *parsed;
}

// "2025-01-31T12:00:05Z": the date in UTC, truncated to whole seconds.
std::string isoDate(Date date) {
    auto seconds = std::chrono::floor<std::chrono::seconds>(date);
    auto days = std::chrono::floor<std::chrono::days>(seconds);
    std::chrono::year_month_day ymd{days};
    std::chrono::hh_mm_ss time{seconds - days};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lldZ", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(time.hours().count()), int(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return text;
}

// Reads `count` decimal digits at `at`; false when any is not a digit.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// An internet date-time: "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM" / "-HH:MM".
std::optional<Date> parsedIsoDate(std::string_view text) {
    int year, month, day, hour, minute, second;
    if (text.size() < 20 || !digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month(unsigned(month)),
                                    std::chrono::day(unsigned(day))};
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    std::chrono::seconds offset{0};
    std::string_view zone = text.substr(19);
    if (zone != "Z") {
        int offsetHours, offsetMinutes;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digits(zone, 1, 2, offsetHours) ||
            zone[3] != ':' || !digits(zone, 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offset = std::chrono::hours{offsetHours} + std::chrono::minutes{offsetMinutes};
        if (zone[0] == '-') offset = -offset;
    }
    return std::chrono::sys_days{ymd} + std::chrono::hours{hour} + std::chrono::minutes{minute} +
           std::chrono::seconds{second} - offset;
}

// The member `key`, which must be there and of the JSON kind that `is` tells: get<>() alone would read a flag as
// a number and a fraction as an integer.
const json& member(const json& object, const char* key, bool (json::*is)() const noexcept) {
    const auto& value = object.at(key);
    if (!(value.*is)()) throw json::type_error::create(302, std::string("wrong type of ") + key, &object);
    return value;
}

}  // namespace

std::string_view rawValue(ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation: return "translation";
        case ModelEngine::recognition: return "recognition";
        case ModelEngine::voice: return "voice";
    }
    return "translation";
}

std::string_view rawValue(EngineDevice device) { return device == EngineDevice::gpu ? "gpu" : "cpu"; }

void to_json(json& out, ModelEngine engine) { out = std::string(rawValue(engine)); }
void from_json(const json& in, ModelEngine& engine) { decodeRaw(in, ModelEngines::allCases, engine); }
void to_json(json& out, EngineDevice device) { out = std::string(rawValue(device)); }
void from_json(const json& in, EngineDevice& device) { decodeRaw(in, EngineDevices::allCases, device); }

namespace ModelEngines {

std::optional<ModelEngine> fromRawValue(std::string_view raw) { return parsedRaw(allCases, raw); }

std::string_view settingKey(ModelEngine engine) {
    switch (engine) {
        case ModelEngine::translation: return "translationDevice";
        case ModelEngine::recognition: return "recognitionDevice";
        case ModelEngine::voice: return "voiceDevice";
    }
    return "translationDevice";
}

int timedRuns(ModelEngine engine) { return engine == ModelEngine::recognition ? 3 : 5; }

}  // namespace ModelEngines

namespace EngineDevices {

std::optional<EngineDevice> fromRawValue(std::string_view raw) { return parsedRaw(allCases, raw); }

}  // namespace EngineDevices

bool DeviceSpeed::usable() const { return !failed && figure > 0 && std::isfinite(figure); }

void to_json(json& out, const DeviceSpeed& speed) {
    out = {{"engine", speed.engine},
           {"model", speed.model},
           {"device", speed.device},
           {"figure", speed.figure},
           {"failed", speed.failed},
           {"at", isoDate(speed.at)},
           {"appVersion", speed.appVersion},
           {"loadSeconds", speed.loadSeconds},
           {"runs", speed.runs}};
}

void from_json(const json& in, DeviceSpeed& speed) {
    DeviceSpeed decoded;
    member(in, "engine", &json::is_string).get_to(decoded.engine);
    decoded.model = member(in, "model", &json::is_string).get<std::string>();
    member(in, "device", &json::is_string).get_to(decoded.device);
    decoded.figure = member(in, "figure", &json::is_number).get<double>();
    decoded.failed = member(in, "failed", &json::is_boolean).get<bool>();
    auto at = parsedIsoDate(member(in, "at", &json::is_string).get_ref<const std::string&>());
    if (!at) throw json::other_error::create(501, "not an ISO 8601 date", &in);
    decoded.at = *at;
    decoded.appVersion = member(in, "appVersion", &json::is_string).get<std::string>();
    decoded.loadSeconds = member(in, "loadSeconds", &json::is_number).get<double>();
    decoded.runs = member(in, "runs", &json::is_number_integer).get<int>();
    speed = std::move(decoded);
}

}  // namespace tolvex
