#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// The text behind a pasted clipboard item, handed out only when a client asks for it: when and who asked tells
// whether the target took the paste. Its requests are timed on `clock`, the one the paste's confirmation waits on.
// Any thread.
class PasteSource {
public:
    explicit PasteSource(std::string text, Clock& clock = Clock::real()) : text_(std::move(text)), clock_(clock) {}

    // A client asked for the text: `client` is its X client (resource base) when known.
    const std::string& provide(std::optional<std::uint32_t> client);
    // The client of the window in front when the paste key went: from then on only its requests count. None
    // (not known) lets every request count.
    void setTarget(std::optional<std::uint32_t> client);
    // The moments of the requests that count.
    std::vector<Clock::Instant> times() const;
    const std::string& text() const { return text_; }

private:
    struct Request {
        Clock::Instant at;
        std::optional<std::uint32_t> client;
    };

    const std::string text_;
    Clock& clock_;
    mutable std::mutex lock_;
    std::vector<Request> requests_;
    std::optional<std::uint32_t> target_;
};

}  // namespace tolvex
