#include "Shell/TolvexApplication.hpp"

#include "State/ExceptionGuard.hpp"

namespace tolvex {

TolvexApplication::TolvexApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TolvexApplication::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    if (const auto error = catchException([&] { handled = QApplication::notify(receiver, event); })) {
        ExceptionGuard::caughtByQt(error);
        return false;
    }
    return handled;
}

}  // namespace tolvex
