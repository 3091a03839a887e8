#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/PulseConnection.hpp"

// The sources of the sound server: its microphones, line inputs and the monitors of its outputs.
namespace tolvex::platform::PulseSources {

struct Source {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    bool monitor = false;  // the monitor of an output, which records what that output plays
};

// Without the lock. The sources in the server's order; none when the server did not answer within `limit`.
std::optional<std::vector<Source>> list(PulseConnection& connection, PulseConnection::Duration limit);

// Without the lock. The name of the server's default source; none when it has none or did not answer.
std::optional<std::string> defaultName(PulseConnection& connection, PulseConnection::Duration limit);

// Calls `changed` for each source the server adds or removes, on a mainloop thread of its own, from the moment the
// constructor returns until the watch is destroyed. Without a server it calls nothing.
class Watch {
public:
    Watch(std::function<void()> changed, PulseConnection::Duration limit);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    PulseConnection connection_;
    std::function<void()> changed_;
};

}  // namespace tolvex::platform::PulseSources
