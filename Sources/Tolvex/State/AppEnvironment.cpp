#include "State/AppEnvironment.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "App/AppPaths.hpp"
#include "Cloud/DeviceIdentity.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Localization/UILanguage.hpp"

namespace tolvex {

const AppServices& AppServices::live() {
    static const AppServices services;
    return services;
}

bool AppServices::liveAppIsActive() {
    return qGuiApp != nullptr && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

bool AppServices::liveOpen(const std::string& url) {
    // False when the desktop has no way to open it: no xdg-open or other launcher could be started.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

void AppServices::liveOpenInBrowser(const std::string& url, std::function<void(bool opened)> opened) {
    // The toolkit only says whether the desktop's opener could be started, not whether it found a browser: the
    // opener is run here and its exit status read. An opener that keeps running has started a browser in the
    // foreground; it is left to run, and its end says nothing more.
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (opener.isEmpty()) {
        opened(liveOpen(url));
        return;
    }
    // Owned by nothing: a process object that goes with the app kills its process, and a browser run in the
    // foreground is the user's to close. The object deletes itself once the opener ends.
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({QString::fromStdString(url)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto told = std::make_shared<std::function<void(bool)>>(std::move(opened));
    const auto tell = [told](bool answer) {
        if (*told) std::exchange(*told, nullptr)(answer);
    };
    QObject::connect(process, &QProcess::finished, process, [process, tell](int code, QProcess::ExitStatus status) {
        tell(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, tell](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        tell(false);
        process->deleteLater();
    });
    process->start();
}

std::string AppServices::liveDeviceLabel() { return DeviceIdentity::label(); }

void AppServices::liveApplyUILanguage(const std::optional<std::string>& language) {
    UILanguages::applyToSystem(language);
}

void AppServices::liveSetAppearance(std::optional<Appearance> appearance) {
    // The desktop's appearance is followed from the first theme application on, for when none is forced.
    ThemeHub::shared().followSystem();
    ThemeHub::shared().setAppearance(appearance);
}

AccountClient::Exchanged AppServices::liveAccountExchange(const std::string& code, const std::string& verifier,
                                                          const std::string& version, const std::string& service,
                                                          std::stop_token stop) {
    return AccountClient::exchange(code, verifier, DeviceIdentity::fingerprint(), version, std::nullopt, service,
                                   std::move(stop));
}

AccountRefresh AppServices::liveAccountGrants(const std::string& session, const std::string& version,
                                              const std::string& service, std::stop_token stop) {
    return AccountClient::grants(session, DeviceIdentity::fingerprint(), version, service, std::move(stop));
}

PairingClient::Started AppServices::livePairStart(const std::string& service, std::stop_token stop) {
    return PairingClient::start(DeviceIdentity::fingerprint(), DeviceIdentity::label(), service, std::move(stop));
}

PairingClient::Polled AppServices::livePairPoll(const std::string& code, const std::string& version,
                                                const std::string& service, std::stop_token stop) {
    return PairingClient::poll(code, DeviceIdentity::fingerprint(), version, service, std::move(stop));
}

PairingClient::Link AppServices::livePairLinked(const std::string& session, const std::string& service,
                                                std::stop_token stop) {
    return PairingClient::linked(session, service, std::move(stop));
}

ReleaseAnswer AppServices::liveAccountSignOut(const std::string& session, const std::string& service,
                                              std::stop_token stop) {
    return AccountClient::signOut(session, DeviceIdentity::fingerprint(), service, std::move(stop));
}

ReleaseAnswer AppServices::liveSendRelease(const ReleaseRequest& request, std::stop_token stop) {
    return request.send(std::move(stop));
}

std::optional<UpdateFeed> AppServices::liveFetchFeed(const std::string& address, const std::string&,
                                                     std::stop_token stop) {
    // The site matters only when the feed's download is judged (Updates::available), not for the fetch.
    return Updates::fetch(address, std::move(stop));
}

AppEnvironment AppEnvironment::live() {
    AppEnvironment environment;
    environment.support = AppPaths::support();
    environment.mirrorMemory = AppPaths::cache() / "model-mirror.json";
    return environment;
}

}  // namespace tolvex
