// The cloud account end to end in the app started in this process: the browser sign-in whose callback comes back
// through a second start of the installed program, the phone's approval of the QR code the page shows, and a sign-out
// while the service cannot be reached whose logout the next start delivers. The account service and the site are
// FakeCloud; the browser is a stand-in registered as the desktop's handler of web addresses; the keyring is a private
// Secret Service.
#include <QAbstractButton>
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "SettingsSection/PairQR.hpp"
#include "SettingsSection/SAccount.hpp"
#include "Shell/LaunchLinks.hpp"
#include "Shell/SingleInstance.hpp"
#include "State/AccountSession.hpp"
#include "Tolvex/MainWindow/desktop/AppOnOpenbox.hpp"
#include "support/ChildProcess.hpp"
#include "support/FakeCloud.hpp"
#include "support/InstalledApp.hpp"
#include "support/ScopedDebugEnvironment.hpp"
#include "support/SecretServiceFixture.hpp"
#include "support/TestPaths.hpp"
#include "support/qt/QRReading.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The desktop's handler of http and https addresses: a script that writes down each address it is given.
class StandInBrowser {
public:
    // Three files make the script the default browser: the script, a desktop entry that runs it,
    // and a mimeapps.list that names the entry for both schemes. They have to exist before the app
    // opens its first address.
    StandInBrowser() {
        const auto root = openbox->desktop().folder();
        const auto script = root / "browser.sh";
        // The quotes around $1 keep an address with & in one piece, and >> appends, so the number
        // of lines is the number of addresses opened. The stream is a temporary that closes at the
        // end of the statement, so the script is complete before it gets its permissions.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log_.string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(root / "data" / "applications");
        // The desktop replaces %u with the address, which reaches the script as $1.
        std::ofstream(root / "data" / "applications" / "stand-in-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=" << script.string()
            << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        std::filesystem::create_directories(root / "config");
        std::ofstream(root / "config" / "mimeapps.list")
            << "[Default Applications]\nx-scheme-handler/http=stand-in-browser.desktop\n"
               "x-scheme-handler/https=stand-in-browser.desktop\n";
    }
    // The addresses opened so far, in order.
    std::vector<std::string> opened() const {
        std::vector<std::string> lines;
        // Until the first address is opened there is no log file. The stream then fails to open
        // and the list stays empty.
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    // Initialised before the constructor's body runs, which writes this path into the script.
    std::filesystem::path log_ = openbox->desktop().folder() / "browser.txt";
};

class AccountInTheApp : public AppOnOpenbox {
protected:
    AccountInTheApp() {
        writeConfig(R"({"welcomeDone": true})");
        // As the program does: later starts hand their links to this one.
        EXPECT_EQ(listener.start({}), SingleInstance::Outcome::first);
        // Between stop() and the next start() there is no shell, and links that arrive then are
        // dropped. The listener is the last member and so the first destroyed, which ends the
        // connection before the other members go.
        QObject::connect(&listener, &SingleInstance::received, [this](const QStringList& received) {
            if (shell) shell->open(LaunchLinks::from(received));
        });
    }
    // The shell has to shut down while the keyring, the cloud and the switches still exist. The
    // base destructor calls stop() as well, but only after these members are gone, when it finds
    // no shell left.
    ~AccountInTheApp() override { stop(); }

    // Hidden account pages are passed over, and null means that none is on show. Ask again after
    // serving events instead of keeping the pointer.
    SAccount* accountPage() const {
        for (auto* page : window()->findChildren<SAccount*>())
            if (page->isVisible()) return page;
        return nullptr;
    }
    // Every text the account page shows now.
    std::string pageText() const {
        // Labels and rich texts are separate widget types, so both are gathered, one text per
        // line. With no page on show the result is empty, which lets a polling caller simply go on
        // waiting.
        std::string all;
        const SAccount* page = accountPage();
        if (!page) return all;
        for (auto* label : page->findChildren<KitLabel*>())
            if (label->isVisible()) all += label->text() + "\n";
        for (auto* text : page->findChildren<KitText*>())
            if (text->isVisible()) all += text->document().toPlainText().toStdString() + "\n";
        return all;
    }
    QAbstractButton* pageButton(const std::string& key) const {
        const SAccount* page = accountPage();
        if (!page) return nullptr;
        // The key is translated in the current interface language and compared with the accessible
        // name, so the lookup works in whichever language the app runs.
        for (auto* button : page->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->accessibleName().toStdString() == state().ui().t()(key)) return button;
        return nullptr;
    }
    std::optional<std::string> keyringSession() const {
        // A new KeychainSecrets reads the entry from the keyring itself, not from what the running
        // app remembers. An empty optional means there is no entry.
        return KeychainSecrets(KeychainSecrets::accountService).lookup(std::string(AccountStore::sessionEntry)).value();
    }

    // The order of these members matters: switches takes its addresses from cloud, so cloud has to
    // be built first.
    SecretServiceFixture secrets;
    FakeCloud cloud;
    ScopedDebugEnvironment switches{
        {"TOLVEX_SERVICE_URL", cloud.base()}, {"TOLVEX_SITE_URL", cloud.base()}, {"TOLVEX_DEBUG", "1"}};
    StandInBrowser browser;
    SingleInstance listener;
};

TEST_F(AccountInTheApp, TheBrowserSignInComesBackThroughASecondStart) {
    start();
    showSettings(SettingsSection::account);
    ASSERT_TRUE(servedUntil([&] { return accountPage() != nullptr; }));
    auto* signIn = accountPage()->findChild<QAbstractButton*>("account.signIn");
    ASSERT_TRUE(signIn);
    signIn->click();
    ASSERT_TRUE(servedUntil([&] { return browser.opened().size() == 1; }, 20s)) << openbox->desktop().logs();
    const std::string page = browser.opened()[0];
    EXPECT_TRUE(page.starts_with(cloud.base() + "/account?app=1&state=")) << page;

    // The fake site plays the person signing in on the opened page and returns the callback link
    // that a browser would hand to the program.
    const auto callback = cloud.signIn(page, "ann@example.org");
    ASSERT_TRUE(callback) << ::testing::PrintToString(cloud.problems());
    ChildProcess second(InstalledApp::built(), {*callback},
                        {.environment = {}, .output = openbox->desktop().folder() / "second.txt"});
    // The second start hands its link to the listener in this process, so events have to be served
    // while it runs. By the time wait() is called it has ended, and only the exit code is left to
    // collect.
    ASSERT_TRUE(servedUntil([&] { return !second.running(); }, 20s));
    EXPECT_EQ(second.wait(), 0) << readFile(openbox->desktop().folder() / "second.txt");

    ASSERT_TRUE(servedUntil([&] { return pageText().find("ann@example.org") != std::string::npos; }, 20s))
        << pageText();
    EXPECT_EQ(state().account().result(), AccountResult::done("ann@example.org"));
    const std::string session = state().account().signedIn()->session;
    EXPECT_TRUE(cloud.isActive(session));
    EXPECT_EQ(keyringSession(), session);
    // The account file only records that the session is kept in the keychain. The loop below makes
    // sure that the session itself is in neither settings file nor in the debug log.
    EXPECT_NE(readFile(dataFolder() / "account.json").find("\"keychain\""), std::string::npos);
    for (const auto& file : {dataFolder() / "account.json", dataFolder() / "config.json",
                             openbox->desktop().stateHome() / "Tolvex" / "debug.log"})
        EXPECT_EQ(readFile(file).find(session), std::string::npos) << file;
    EXPECT_TRUE(cloud.problems().empty()) << ::testing::PrintToString(cloud.problems());
}

// The code is read off the screen as a phone's camera would, and another device of the account approves it.
TEST_F(AccountInTheApp, APhoneApprovingTheCodeOnThePageSignsInWithinOnePoll) {
    start();
    showSettings(SettingsSection::account);
    PairQR* square = nullptr;
    // The square can exist before its code does, so the wait also requires an image. The condition
    // assigns square, which is therefore set once the wait succeeds.
    ASSERT_TRUE(servedUntil(
        [&] { return accountPage() && (square = accountPage()->findChild<PairQR*>()) && !square->image().isNull(); },
        20s));
    const auto address = readQRCode(square->grab().toImage());
    ASSERT_TRUE(address);
    ASSERT_EQ(address, state().account().pairCode()->url);
    // The code is whatever follows the #: an address ending in #AB12 gives AB12.
    const std::string code = address->substr(address->find('#') + 1);

    const std::string phone = cloud.addSession("ann@example.org");
    httplib::Client client(cloud.base());
    const auto approved = client.Post("/pair/approve", {{"Authorization", "Bearer " + phone}},
                                      nlohmann::json{{"code", code}}.dump(), "application/json");
    ASSERT_TRUE(approved);
    ASSERT_EQ(approved->status, 200) << approved->body;
    // Counted after the approval, so at most one further poll may be needed to learn of it.
    const auto pollsBefore = cloud.requests("/pair/poll").size();

    ASSERT_TRUE(servedUntil([&] { return pageText().find("ann@example.org") != std::string::npos; }, 20s));
    EXPECT_LE(cloud.requests("/pair/poll").size(), pollsBefore + 1);  // a poll may already be on its way
    const std::string session = state().account().signedIn()->session;
    // The app must get a session of its own instead of taking over the one that approved it.
    EXPECT_NE(session, phone);
    EXPECT_TRUE(cloud.isActive(session));
    EXPECT_EQ(keyringSession(), session);
    EXPECT_EQ(state().account().result(), AccountResult::done("ann@example.org"));
    EXPECT_FALSE(state().account().pairCode());
    EXPECT_TRUE(cloud.problems().empty()) << ::testing::PrintToString(cloud.problems());
}

TEST_F(AccountInTheApp, ASignOutOfflineIsImmediateAndTheNextStartDeliversIt) {
    const std::string session = cloud.addSession("ann@example.org");
    // The session is made known to the service and stored with the app's own AccountStore before
    // start(), so the app comes up already signed in.
    AccountStore(std::make_shared<KeychainSecrets>(KeychainSecrets::accountService), dataFolder() / "account.json",
                 cloud.base())
        .save({"ann@example.org", session, std::nullopt});
    start();
    showSettings(SettingsSection::account);
    ASSERT_TRUE(servedUntil([&] { return pageButton("s.ac.signOut") != nullptr; }));

    // Set before the click, so that the logout request it causes is the one cut off.
    cloud.cutNext("/account/app/logout");
    pageButton("s.ac.signOut")->click();
    // No events are served between the click and this check, so the sign-out can't be waiting for
    // the service's answer.
    EXPECT_FALSE(state().account().signedIn());
    ASSERT_TRUE(
        servedUntil([&] { return accountPage() && accountPage()->findChild<QAbstractButton*>("account.signIn"); }));
    ASSERT_TRUE(servedUntil([&] { return state().account().pendingReleases().all().size() == 1; }, 20s));
    // The keyring no longer holds the session while the service still honours it, so the pending
    // release is what lets the app end it later.
    EXPECT_EQ(state().account().pendingReleases().all()[0].secret, session);
    EXPECT_TRUE(cloud.isActive(session));
    EXPECT_FALSE(keyringSession());

    // Only the data on disk and in the keyring carries over to the new shell, so the pending
    // release has to have been stored.
    stop();
    start();
    EXPECT_TRUE(servedUntil([&] { return !cloud.isActive(session); }, 20s));
    // A separate wait, because the service ends the session before the app has handled the answer
    // and cleared its entry.
    EXPECT_TRUE(servedUntil([&] { return state().account().pendingReleases().all().empty(); }, 20s));
    EXPECT_FALSE(state().account().signedIn());
}

}  // namespace
}  // namespace tolvex::test
