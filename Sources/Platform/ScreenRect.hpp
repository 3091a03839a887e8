#pragma once

namespace tolvex::platform {

// A rectangle in screen coordinates (top-left origin), as the desktop reports places of windows and text.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

}  // namespace tolvex::platform
