#pragma once

#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "Localization/Localizer.hpp"

namespace tolvex::FileFailures {

// Whether a file system refused a write for want of room: it is full, or the user's quota is used up.
bool isDiskFull(const std::error_code& code);

// A full disk, a folder that may not be written to and a read-only disk in the user's words; none for any other
// error.
std::optional<std::string> named(const std::error_code& code, const Localizer& t);

// Why work on a file failed, in the user's words and without the file's path: a full disk, a folder that may not be
// written to and a read-only disk by name, any other system error by the system's own short description; a
// ModelError by its message and anything else by its description. Rethrows what is not a std::exception.
std::string reason(const std::exception_ptr& failure, const Localizer& t);

}  // namespace tolvex::FileFailures
