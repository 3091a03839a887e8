#pragma once

#include <exception>
#include <string>
#include <system_error>

#include "Localization/Localizer.hpp"

namespace tolvex::FileFailures {

// Whether a file system refused a write for want of room: it is full, or the user's quota is used up.
bool isDiskFull(const std::error_code& code);

// Why work on a file failed, in the user's words and without the file's path: a full disk, a folder that may not be
// written to and a read-only disk by name, any other system error by the system's own short description; a
// ModelError by its message and anything else by its description. Rethrows what is not a std::exception.
std::string reason(const std::exception_ptr& failure, const Localizer& t);

}  // namespace tolvex::FileFailures
