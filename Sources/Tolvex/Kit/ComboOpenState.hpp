#pragma once

#include <QObject>

namespace tolvex {

// Whether a search combo's popup is open anywhere in the app: while it is, Escape belongs to the popup rather than
// to the window's cancel button. Whatever opens such a popup sets it, and clears it on close. Main thread only.
class ComboOpenState : public QObject {
    Q_OBJECT

public:
    // The one instance, made closed on first use.
    static ComboOpenState& shared();

    bool isOpen() const { return open_; }
    // Notifies only a real change.
    void setOpen(bool open);

Q_SIGNALS:
    void isOpenChanged(bool open);

private:
    ComboOpenState() = default;

    bool open_ = false;
};

}  // namespace tolvex
