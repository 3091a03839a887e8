#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The commands fieldwatch reads on standard input, one per line.
namespace tolvex::fieldwatch {

// "STATE:g:c": which of the app's overlays are on screen.
struct StateCommand {
    bool ghostVisible = false;
    bool cardVisible = false;
};

// "AUTO:n": automatic inspection after each typing pause.
struct AutoCommand {
    bool automatic = false;
};

// "TYPE:del:b64": backspaces, then a text.
struct TypeCommand {
    int deleteCount = 0;
    std::string text;  // UTF-8; empty when the base64 or its UTF-8 is broken
};

// "REPLACE_RANGE:start:len:del:caret:b64": positions in UTF-16 units.
struct ReplaceRangeCommand {
    long start = 0;
    long length = 0;
    int deleteCount = 0;
    long caret = 0;
    std::string text;
};

// "INSPECT:id": report the focused field now.
struct InspectCommand {
    std::string requestId;
};

// Any line that begins with "QUIT".
struct QuitCommand {};

using Command = std::variant<StateCommand, AutoCommand, TypeCommand, ReplaceRangeCommand, InspectCommand, QuitCommand>;

// The longest command line read: a TYPE or REPLACE_RANGE of far more text than is ever typed. A longer line is
// skipped whole.
inline constexpr std::size_t longestCommandLine = std::size_t{1} << 20;

// The command of one input line, which ends at its first carriage return or line feed. Absent for a line
// with any other beginning and for a malformed one: such lines are ignored.
std::optional<Command> parseCommand(std::string_view line);

// Strict standard base64 (padded, nothing outside the alphabet) of UTF-8 text. Text that does not decode,
// and bytes that are not UTF-8, give the empty string.
std::string decodeBase64Text(std::string_view base64);

}  // namespace tolvex::fieldwatch
