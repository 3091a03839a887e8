#include "State/ServiceLinks.hpp"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace tolvex {

void ServiceLinks::mainWindowLevel(bool floating) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The window's own flag would hide it; its platform window takes the hint live.
        if (window->objectName() == "MainWindow" && window->windowHandle())
            window->windowHandle()->setFlag(Qt::WindowStaysOnTopHint, floating);
    }
}

}  // namespace tolvex
