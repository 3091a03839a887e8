#pragma once

#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace tolvex::test {

// The class of an X window (WM_CLASS's second part); empty when it has none.
std::string windowClass(Display* display, unsigned long window);

// The first window of class `inner` lying somewhere inside a window of class `outer`, below `window` (itself
// included): how a test finds an application's icon in a tray's windows. None when there is none.
std::optional<unsigned long> nestedIn(Display* display, unsigned long window, const std::string& inner,
                                      const std::string& outer);

}  // namespace tolvex::test
