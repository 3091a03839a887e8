#pragma once

#include <QWidget>

#include <functional>

namespace tolvex {

// How a floating panel asks the window manager to keep it above the others on every desktop, and what the window
// manager says of it. One back end per desktop technology, chosen once at start; replaceable for tests.
struct PanelWindowCalls {
    // Before each show of a hidden panel.
    std::function<void(QWidget* window)> joinAllDesktops;
    // Right after that show.
    std::function<void(QWidget* window)> stayOnAllDesktops;
    std::function<bool(QWidget* window)> viewable;
    std::function<bool(QWidget* window)> onActiveDesktop;

    // Shows the panel and raises it; a hidden one joins every desktop first and is kept there after the show.
    void showAbove(QWidget* window) const;
};

// A floating panel's window: a frameless tool window above the others that never takes the focus, translucent where
// a compositor runs (`glass()`); a click-through one passes every click to the window beneath.
class FloatingPanel : public QWidget {
public:
    FloatingPanel(const QString& title, bool clickThrough);

protected:
    bool glass() const { return glass_; }
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool clickThrough_ = false;
    bool glass_ = false;
};

}  // namespace tolvex
