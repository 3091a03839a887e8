#pragma once

#include <QObject>

namespace tolvex {

// Where the kit's widgets learn that the look or the language changed. Stand-in: only the language's change.
class ThemeHub : public QObject {
    Q_OBJECT

public:
    static ThemeHub& shared();  // main thread

Q_SIGNALS:
    void localeChanged();
};

}  // namespace tolvex
