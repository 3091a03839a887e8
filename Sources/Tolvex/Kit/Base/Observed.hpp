#pragma once

#include <QObject>

#include <utility>

#include "Kit/Base/ObservedSignal.hpp"

namespace tolvex {

// One value that its watchers follow: read by calling it (`status()`), followed with `onChange`, written with `set`,
// which tells only a different value. Its owner writes it; whoever is handed it as const can only read and follow it.
// Main thread only, as the watchers' slots run where they are told.
template <class T>
class Observed {
public:
    Observed() = default;
    explicit Observed(T initial) : value_(std::move(initial)) {}
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;

    const T& operator()() const { return value_; }

    // Calls `slot` on `receiver` after each change, until the receiver goes; a member function of the receiver or
    // any callable, as QObject::connect takes them.
    template <class Receiver, class Slot>
    QMetaObject::Connection onChange(const Receiver* receiver, Slot&& slot,
                                     Qt::ConnectionType type = Qt::AutoConnection) const {
        return QObject::connect(&changes_, &ObservedSignal::changed, receiver, std::forward<Slot>(slot), type);
    }
    // The signal itself, for a QSignalSpy or a loop over several values' signals.
    const ObservedSignal& changes() const { return changes_; }

    // Stores `value`; tells the watchers when it differs from the stored one.
    void set(T value) {
        const bool same = value_ == value;
        value_ = std::move(value);
        if (!same) tell();
    }
    // Stores `value` and tells even an equal one: for values whose every assignment counts.
    void assign(T value) {
        value_ = std::move(value);
        tell();
    }
    // Changes the value in place and tells.
    template <class Edit>
    void edit(Edit&& change) {
        std::forward<Edit>(change)(value_);
        tell();
    }

private:
    void tell() { Q_EMIT changes_.changed(); }

    T value_{};
    ObservedSignal changes_;
};

// Calls `slot` on `receiver` after a change of any of `values`.
template <class Receiver, class Slot, class... Values>
void onAnyChange(const Receiver* receiver, const Slot& slot, const Values&... values) {
    (values.onChange(receiver, slot), ...);
}

}  // namespace tolvex
