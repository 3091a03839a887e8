#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/ScreenRect.hpp"

typedef struct _XDisplay Display;

namespace tolvex::test {

// Another client of a test display, as the user's other programs are one: it presses keys and clicks through XTest
// and reads the clipboard. Throws std::runtime_error when the display does not take the connection.
class DisplayClient {
public:
    explicit DisplayClient(const std::string& display);
    ~DisplayClient();
    DisplayClient(const DisplayClient&) = delete;
    DisplayClient& operator=(const DisplayClient&) = delete;

    // A key-down of each key (keysyms) in order, then their key-ups in reverse, as a person presses a shortcut;
    // returns once the display has taken them.
    void pressKeys(const std::vector<unsigned long>& keysyms) const;
    // A left click at a point of the screen, the pointer left there.
    void click(int x, int y) const;
    // A left click at the middle of a frame on the screen (an element that the accessibility bus places).
    void clickMiddleOf(const platform::Rect& frame) const;

    // The clipboard's text (or another selection's: "PRIMARY"); none when nobody offers text within 5 seconds.
    std::optional<std::string> clipboardText(const char* selection = "CLIPBOARD") const;

private:
    Display* display_ = nullptr;
};

}  // namespace tolvex::test
