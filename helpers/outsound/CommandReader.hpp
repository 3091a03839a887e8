#pragma once

#include <cstddef>
#include <functional>

#include "outsound/Command.hpp"

namespace tolvex::outsound {

// The longest command line kept: a play command with the largest payload, in base64, and room to spare.
inline constexpr std::size_t longestCommandLine = 153'604'096;

// Reads command lines from `fd` until it ends or a read fails, handing each command to `handle` in the order
// received. Lines end at a line feed (a carriage return before it is removed); empty lines, lines that are not
// commands and lines longer than `longestCommandLine` are skipped.
void readCommands(int fd, const std::function<void(Command)>& handle);

}  // namespace tolvex::outsound
