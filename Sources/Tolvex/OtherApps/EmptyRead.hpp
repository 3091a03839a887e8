#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace tolvex::EmptyRead {

// Says in the debug log why a read of another application came back empty, never what the user's text is.
void note(std::string_view read, std::string_view reason);
// Why no focused element was found, for the application in front (none when no window is in front).
std::string noFocusedElement(std::optional<pid_t> front);

}  // namespace tolvex::EmptyRead
