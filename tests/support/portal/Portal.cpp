// A stand-in for the desktop's settings portal on a test's private session bus. It owns the portal's name and
// answers Read("org.freedesktop.appearance", "color-scheme") as the real one (1.16) does, a variant inside a
// variant. The test steers it over the bus, at /control (org.tolvex.TestPortal): Set(u) changes the value and
// emits SettingChanged; Answer() sends the answers held back.
//   tolvex_test_portal <value> [--hold]    --hold keeps every Read unanswered until Answer()
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>

#include <cstdio>
#include <vector>

namespace {

QVariant nested(uint value) {
    return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)))));
}

class Settings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    Settings(uint value, bool hold) : value_(value), hold_(hold) {}

    void set(uint value) {
        value_ = value;
        Q_EMIT SettingChanged("org.freedesktop.appearance", "color-scheme", QDBusVariant(QVariant::fromValue(value)));
    }

    void answer() {
        hold_ = false;
        for (const auto& reply : held_) QDBusConnection::sessionBus().send(reply);
        held_.clear();
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != "org.freedesktop.appearance" || key != "color-scheme") {
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return {};
        }
        const auto reply = message().createReply(nested(value_));
        if (hold_) {
            setDelayedReply(true);
            held_.push_back(reply);
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(value_))));
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    uint value_;
    bool hold_;
    std::vector<QDBusMessage> held_;
};

class Control : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolvex.TestPortal")

public:
    explicit Control(Settings& settings) : settings_(settings) {}

public Q_SLOTS:
    void Set(uint value) { settings_.set(value); }
    void Answer() { settings_.answer(); }

private:
    Settings& settings_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const auto arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: tolvex_test_portal <value> [--hold]\n");
        return 2;
    }
    Settings settings(arguments[1].toUInt(), arguments.contains("--hold"));
    Control control(settings);
    auto bus = QDBusConnection::sessionBus();
    const bool registered = bus.registerObject("/org/freedesktop/portal/desktop", &settings,
                                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                            bus.registerObject("/control", &control, QDBusConnection::ExportAllSlots) &&
                            bus.registerService("org.freedesktop.portal.Desktop");
    if (!registered) {
        std::fprintf(stderr, "tolvex_test_portal: cannot register on the session bus\n");
        return 1;
    }
    return application.exec();
}

#include "Portal.moc"
