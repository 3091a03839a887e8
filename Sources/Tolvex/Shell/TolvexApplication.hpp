#pragma once

#include <QApplication>

namespace tolvex {

// The app's application object. An exception that escapes an event handler is logged and the event counts as not
// handled: the app goes on.
class TolvexApplication : public QApplication {
    Q_OBJECT

public:
    TolvexApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tolvex
