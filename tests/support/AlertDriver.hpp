#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

#include "Kit/A/AAlert.hpp"

namespace tolvex::test {

// Acts on the first alert panel on screen once it shows, from inside the alert's own event loop; a panel still open
// five seconds later is closed with -1, so a test that fails to answer ends.
inline void whenAlertShown(std::function<void(DialogPanel& panel)> act) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<DialogPanel*>(widget);
            if (panel == nullptr || !panel->isVisible() || panel->alert() == nullptr) continue;
            poll->disconnect();
            poll->deleteLater();
            QTimer::singleShot(5000, panel, [panel] { panel->done(-1); });
            act(*panel);
            return;
        }
    });
    poll->start();
}

}  // namespace tolvex::test
