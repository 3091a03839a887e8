#pragma once

#include <QApplication>

#include <memory>

#include "Concurrency/MainQueue.hpp"
#include "Kit/Style/Motion.hpp"
#include "State/QtMainQueue.hpp"

namespace tolvex::bench {

// What the window benches measure in: the widgets offscreen at scale 1, the app's main queue over Qt's event loop,
// animations off. The bench takes the main queue down itself before its app state goes.
class OffscreenApp {
public:
    OffscreenApp(int& argc, char** argv) : prepared_(prepare()), application_(argc, argv) {
        MainQueue::install(std::make_shared<QtMainQueue>());
        kit::setAnimationsEnabled(false);
    }

private:
    static bool prepare() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_SCALE_FACTOR", "1");
        return true;
    }

    bool prepared_;
    QApplication application_;
};

}  // namespace tolvex::bench
