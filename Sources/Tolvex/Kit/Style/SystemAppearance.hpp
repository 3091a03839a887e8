#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include "Kit/Style/Appearance.hpp"

namespace tolvex {

// The desktop's light or dark preference, from the settings portal's "color-scheme" (1 is dark, anything else
// light) and followed through its change signal. The first value is asked for without waiting: a missing portal
// can take the bus's activation time (25 s) to fail, and then nothing is reported, which leaves light.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    SystemAppearance(QDBusConnection bus, QObject* parent = nullptr);

    // Subscribes to changes and asks for the value; returns at once.
    void start();

Q_SIGNALS:
    void changed(Appearance appearance);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    QDBusConnection bus_;
    bool heardChange_ = false;  // a change outdates the answer to the first question
};

}  // namespace tolvex
