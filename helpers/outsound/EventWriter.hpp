#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tolvex::outsound {

// Writes the program's events to the app, one compact JSON object per line, each in a single write so that
// lines from different threads never mix.
class EventWriter {
public:
    explicit EventWriter(int fd);

    void started(unsigned rate, unsigned channels);
    void speaking(bool active);
    // The message is `text`, a space and `code` in parentheses.
    void error(std::string_view text, int code);
    void outputChanged();

private:
    void write(const nlohmann::json& event);

    std::mutex mutex_;
    const int fd_;
};

}  // namespace tolvex::outsound
