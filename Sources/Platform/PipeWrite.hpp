#pragma once

#include <string_view>
#include <system_error>

namespace tolvex::platform {

// Writes all of `bytes` to the pipe `fd`, waiting while it is full (a non-blocking descriptor is waited on too).
// A reader that has gone makes the write fail with EPIPE instead of raising SIGPIPE: the signal is blocked on the
// calling thread for the write and a pending one is taken off again. Answers the error, empty on success.
std::error_code writeWhole(int fd, std::string_view bytes);

}  // namespace tolvex::platform
