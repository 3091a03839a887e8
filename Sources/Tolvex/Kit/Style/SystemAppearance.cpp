/*
 * Asks the settings portal over D-Bus for one key and reports each answer as light or dark through
 * changed. start subscribes to the change signal and sends a Read call; both ways end in
 * appearanceOf, and heardChange_ makes a late Read answer give way to a change already heard.
 */
#include "Kit/Style/SystemAppearance.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tolvex {

namespace {

constexpr auto service = "org.freedesktop.portal.Desktop";
constexpr auto path = "/org/freedesktop/portal/desktop";
constexpr auto interface = "org.freedesktop.portal.Settings";
constexpr auto group = "org.freedesktop.appearance";
constexpr auto key = "color-scheme";

// The value inside any number of variants: Read answers a variant inside a variant, SettingChanged one variant.
QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    return value;
}

// A value that does not convert to a number, such as a text, gives light, as do 0 and 2; only 1
// gives dark.
Appearance appearanceOf(const QVariant& value) {
    bool number = false;
    const auto scheme = unwrapped(value).toUInt(&number);
    return number && scheme == 1 ? Appearance::dark : Appearance::light;
}

}  // namespace

SystemAppearance::SystemAppearance(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void SystemAppearance::start() {
    if (!bus_.isConnected()) return;
    // The slot's argument type must be known by name before the connection, or its signals never reach it.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before asking leaves no gap between the answer and the subscription in which a
    // change would be lost.
    bus_.connect(service, path, interface, "SettingChanged", this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
    auto ask = QDBusMessage::createMethodCall(service, path, interface, "Read");
    ask << QString(group) << QString(key);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError() || heardChange_) return;
        Q_EMIT changed(appearanceOf(reply.value().variant()));
    });
}

void SystemAppearance::settingChanged(const QString& changedGroup, const QString& changedKey,
                                      const QDBusVariant& value) {
    // The portal sends this signal for its other settings too, so those must be dropped before
    // heardChange_ is set.
    if (changedGroup != group || changedKey != key) return;
    heardChange_ = true;
    Q_EMIT changed(appearanceOf(value.variant()));
}

}  // namespace tolvex
