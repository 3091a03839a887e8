#pragma once

#include <string>
#include <string_view>
#include <vector>

typedef struct _XDisplay Display;

namespace tolvex::test {

// A person at the keyboard and mouse of a DesktopFixture's display. Programs that type through XTest
// themselves (fieldwatch) use the core keyboard's XTEST device, so the user gets a master keyboard and
// pointer of their own, whose XTEST devices make events that no such program mistakes for its own.
// The user's keyboard has no focus window of its own (an added master's focus is PointerRoot): its keys
// go to the window under the user's pointer, so that applications keep taking the focus from the core
// keyboard alone and only one window is ever active.
class DesktopUser {
public:
    explicit DesktopUser(const std::string& name = "tolvex-user");  // on $DISPLAY
    ~DesktopUser();
    DesktopUser(const DesktopUser&) = delete;
    DesktopUser& operator=(const DesktopUser&) = delete;

    // The user's keyboard types into this window: the user's pointer rests on its middle.
    void focus(unsigned long window);

    // A key-down and key-up of the key with this keysym, with the modifier keysyms held around it.
    void tap(unsigned long keysym, const std::vector<unsigned long>& modifiers = {});

    // A key-down or key-up alone.
    void key(unsigned long keysym, bool down);

    // Types letters, digits and spaces (Shift for capitals).
    void type(std::string_view text);

    // A left click at a spot of the screen that no test window covers.
    void click();
    // A left click at a point of the screen, the user's pointer left there.
    void click(int x, int y);
    // A left click in the middle of the window, the user's pointer left there.
    void clickIn(unsigned long window);

private:
    Display* display_ = nullptr;
};

}  // namespace tolvex::test
