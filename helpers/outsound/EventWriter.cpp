/*
 * Builds a JSON object for each event and sends it as one line through write(), the one place that
 * touches the descriptor.
 */
#include "outsound/EventWriter.hpp"

#include <unistd.h>

#include <cerrno>

namespace tolvex::outsound {

EventWriter::EventWriter(int fd) : fd_(fd) {}

void EventWriter::started(unsigned rate, unsigned channels) {
    write({{"type", "started"}, {"rate", rate}, {"channels", channels}});
}

void EventWriter::speaking(bool active) { write({{"type", "speaking"}, {"active", active}}); }

void EventWriter::error(std::string_view text, int code) {
    write({{"type", "error"}, {"message", std::string(text) + " (" + std::to_string(code) + ")"}});
}

void EventWriter::outputChanged() { write({{"type", "output_changed"}}); }

void EventWriter::write(const nlohmann::json& event) {
    const std::string line = event.dump() + "\n";
    // Held across the whole loop, so a line that takes several writes still stays in one piece.
    std::lock_guard lock(mutex_);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // Any other failure drops the rest of the line, and callers are not told.
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

}  // namespace tolvex::outsound
