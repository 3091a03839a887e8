#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tolvex::outsound {

// Lower (or stop lowering) the sound of other programs to `volume`.
struct DuckCommand {
    static constexpr float defaultVolume = 0.2f;
    bool enabled = false;
    float volume = defaultVolume;
};

// Queue speech: the decoded payload, or nullopt when it was not valid base64.
struct PlayCommand {
    std::optional<std::string> bytes;
};

// Drop the speech not yet played.
struct StopCommand {};

using Command = std::variant<DuckCommand, PlayCommand, StopCommand>;

// The command of one input line (its line feed and one carriage return before it already removed); nullopt
// for a line that is not a JSON object with a known string `type`. A `enabled` that is not a boolean counts
// as false, a `volume` that is not a number as the default, a `pcm` that is not a string as empty.
std::optional<Command> parseCommand(std::string_view line);

}  // namespace tolvex::outsound
