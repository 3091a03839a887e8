/*
 * Turns the paths into file URLs and sends them all in one asynchronous D-Bus call; the fallback
 * folder opens at once when the session bus is not connected, or later when the reply is an error.
 */
#include "PageKit/FileManagerReveal.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

#include "State/AppEnvironment.hpp"

namespace tolvex::FileManagerReveal {

namespace {

std::string fileAddress(const std::filesystem::path& place) {
    return QUrl::fromLocalFile(QString::fromStdString(place.string())).toString().toStdString();
}

}  // namespace

void show(const AppServices& services, const std::vector<std::filesystem::path>& items,
          const std::filesystem::path& fallback) {
    QStringList addresses;
    for (const auto& item : items) addresses << QString::fromStdString(fileAddress(item));
    const std::string folder = fileAddress(fallback);
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    // The arguments go in the order ShowItems takes them: the list of URLs, then the startup id.
    call << addresses << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        services.open(folder);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The opener and the folder are captured by copy, because the reply arrives after show has
    // returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [open = services.open, folder](QDBusPendingCallWatcher* answered) {
                         if (QDBusPendingReply<>(*answered).isError()) open(folder);
                         // The watcher has no parent, so it must free itself, and deferred, as it
                         // is still emitting finished here.
                         answered->deleteLater();
                     });
}

}  // namespace tolvex::FileManagerReveal
