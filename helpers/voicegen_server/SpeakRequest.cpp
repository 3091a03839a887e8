#include "SpeakRequest.hpp"

#include <cmath>
#include <optional>

#include "Settings/SettingsNumber.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::voicegen {

namespace {

constexpr double defaultPause = 0.3;

// The key's value when it is a string.
std::optional<std::string> text(const nlohmann::json& request, const char* key) {
    const auto value = request.find(key);
    if (value == request.end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// A number, or a boolean as 1 or 0, limited to lower...upper; NaN and anything else give the fallback.
double clampedNumber(const nlohmann::json& request, const char* key, double fallback, double lower, double upper) {
    const auto value = request.find(key);
    if (value == request.end()) return fallback;
    double number = fallback;
    if (value->is_boolean()) number = value->get<bool>() ? 1 : 0;
    if (value->is_number()) number = value->get<double>();
    if (std::isnan(number)) return fallback;
    return std::clamp(number, lower, upper);
}

}  // namespace

SpeakRequest SpeakRequest::from(const nlohmann::json& request) {
    SpeakRequest settings;
    settings.lang = text::graphemePrefix(text::lowercased(text(request, "lang").value_or("en")), 2);
    settings.voice = text(request, "voice").value_or("F1");
    settings.speed = static_cast<float>(clampedNumber(request, "speed", Supertonic::normalSpeed, 0.5, 2.5));
    const auto steps = request.find("steps");
    settings.steps =
        static_cast<int>(SettingsNumber::integer(steps == request.end() ? std::nullopt : std::optional(*steps),
                                                 Supertonic::defaultSteps, Supertonic::stepRange));
    settings.pause = clampedNumber(request, "pause", defaultPause, 0, 3);
    return settings;
}

}  // namespace tolvex::voicegen
