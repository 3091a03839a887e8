#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace tolvex::voicegen {

// What a speak request asks for, every missing or unusable value replaced by its default and every number limited
// to what the engine takes.
struct SpeakRequest {
    std::string lang;   // lower-cased, its first two characters: "en" by default
    std::string voice;  // as sent: "F1" by default
    float speed = 0;    // 0.5...2.5: 1.05 by default
    int steps = 0;      // 2...12: 8 by default
    double pause = 0;   // seconds between chunks, 0...3: 0.3 by default

    // The settings of `request` (a JSON object); its text is read apart.
    static SpeakRequest from(const nlohmann::json& request);
};

}  // namespace tolvex::voicegen
