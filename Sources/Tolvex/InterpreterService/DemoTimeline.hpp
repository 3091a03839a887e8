#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tolvex {

// What the interpreter's development run writes into a demo recording: its audio events and each played piece of
// speech. The demo recorder of the development tools takes them; main thread only.
class DemoTimeline {
public:
    virtual ~DemoTimeline() = default;
    // An event of kind `event` with extra fields (texts and integers).
    virtual void mark(const std::string& event, const nlohmann::json& fields) = 0;
    // One played piece: 48 kHz mono samples, the sentence id and the length in milliseconds.
    virtual void speech(const std::vector<float>& samples, int id, double durationMs) = 0;
};

}  // namespace tolvex
