#pragma once

#include <pulse/volume.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tolvex::outsound {

// What the sound server says about one playing stream (a sink input).
struct SinkInput {
    std::uint32_t index = 0;
    std::uint32_t sink = 0;          // the output it plays on
    std::string name;                // of the program playing it (the stream's own name when unknown)
    std::optional<pid_t> processId;  // of the program playing it, when the server knows
    pa_cvolume volume{};
    // Under which name the server remembers the program's volume for its next streams (module-stream-restore);
    // empty when it does not.
    std::string restoreId;
};

// Whether a stream belongs to another program: not outsound's own speech stream (`ownStream`), and not played
// by outsound itself or by the program that started it. Only such streams are captured and lowered.
bool isOtherProgram(const SinkInput& input, std::optional<std::uint32_t> ownStream, pid_t self, pid_t parent);

}  // namespace tolvex::outsound
