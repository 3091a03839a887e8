#pragma once

#include <pulse/pulseaudio.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/PulseConnection.hpp"

// The streams that programs play to the sound server's outputs and record from its sources.
namespace tolvex::platform::PulseStreams {

struct Stream {
    bool output = false;             // plays (a sink input); otherwise records (a source output)
    std::optional<pid_t> processId;  // of the program, as it told the server
    std::string applicationId;       // the program's own id ("application.id"), empty when it gave none
    std::string binary;              // the name of its program file, empty when unknown
};

// Without the lock. The playing streams, then the recording ones; none when the server did not answer within
// `limit`.
std::optional<std::vector<Stream>> list(PulseConnection& connection, PulseConnection::Duration limit);

// The process id that a stream's properties name; none when they name none or no valid one.
std::optional<pid_t> processIdOf(const pa_proplist* properties);

}  // namespace tolvex::platform::PulseStreams
