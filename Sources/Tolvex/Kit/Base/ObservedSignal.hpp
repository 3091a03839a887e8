#pragma once

#include <QObject>

namespace tolvex {

// The change signal of one observed value: a plain QObject, since a class template cannot carry a signal, so every
// `Observed<T>` holds one and its watchers' connections end with the watcher as any Qt connection does.
class ObservedSignal : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ObservedSignal() override;

Q_SIGNALS:
    void changed();
};

}  // namespace tolvex
