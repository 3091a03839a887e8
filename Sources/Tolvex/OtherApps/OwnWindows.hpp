#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace tolvex {

// Our windows as the user sees them, put aside while a paste goes to the application that had the focus before
// ours and given back after it, where they were. Only framed windows and dialogs on screen are the user's: panels,
// popups, minimised windows and the tray icon's window embedded in the tray stay as they are. Main thread.
class OwnWindows {
public:
    static OwnWindows& shared();

    void putAside();
    // Shows them again with the geometry they had, without taking the focus from the application in front. False
    // when none came back.
    bool giveBack();

    static bool isUsersWindow(const QWidget& window);

private:
    struct Aside {
        QPointer<QWidget> window;
        QRect geometry;
    };
    std::vector<Aside> aside_;
};

}  // namespace tolvex
