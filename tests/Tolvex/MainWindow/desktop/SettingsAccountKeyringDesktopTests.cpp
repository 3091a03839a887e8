// The account section over the desktop's keyring: a session that arrives while the page is open shows at once and
// its credential stays in the keyring, never in the app's files; without a Secret Service the page still opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/PairQR.hpp"
#include "SettingsSection/SAccount.hpp"
#include "Tolvex/MainWindow/desktop/SettingsDesktopFixture.hpp"
#include "support/FakeCloud.hpp"
#include "support/SecretServiceFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

// The main window built as the app builds it, over the keyring of `secrets` and the account service `cloud`,
// with the debug log on (this flow writes no line to it yet).
class AccountOverKeyring : public AppStateFixture {
protected:
    void open(SecretServiceFixture::Start start) {
        secrets = std::make_unique<SecretServiceFixture>(start);
        MainQueue::install(std::make_shared<QtMainQueue>());
        switches({{"TOLVEX_SERVICE_URL", cloud.base()}, {"TOLVEX_DEBUG", "1"}});
        auto environment = this->environment();
        environment.keychain = true;
        state = make(std::move(environment));
        controller = std::make_unique<MainWindowController>(*state);
        controller->defaultsFile = dir / "defaults.ini";
        state->workspace().openSettings(SettingsSection::account, std::nullopt);
        controller->show();
        ASSERT_TRUE(servedUntil([&] { return accountPage() && accountPage()->isVisible(); }));
    }
    void TearDown() override {
        if (controller && controller->window()) controller->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controller.reset();
        state.reset();
    }

    // The page shown now: the window may be laying a new one out while the last one goes.
    SAccount* accountPage() const {
        if (!controller->window()) return nullptr;
        for (auto* page : controller->window()->findChildren<SAccount*>())
            if (page->isVisible()) return page;
        return nullptr;
    }
    // Every text the page shows now.
    std::string pageText() const {
        std::string all;
        if (!accountPage()) return all;
        for (auto* label : accountPage()->findChildren<KitLabel*>())
            if (label->isVisible()) all += label->text() + "\n";
        for (auto* text : accountPage()->findChildren<KitText*>())
            if (text->isVisible()) all += text->document().toPlainText().toStdString() + "\n";
        return all;
    }
    // How the sign-in hands over an account: the credential into the keyring, then the account to the state.
    void arrives(const AccountStore::Account& account) {
        state->account().store().save(account);
        state->account().setSignedIn(account);
    }

    FakeCloud cloud;
    std::unique_ptr<SecretServiceFixture> secrets;
    std::unique_ptr<CountingState> state;
    std::unique_ptr<MainWindowController> controller;
};

TEST_F(AccountOverKeyring, ASessionArrivingWhileOpenShowsAtOnceAndStaysInTheKeyring) {
    open(SecretServiceFixture::Start::withKeyring);
    ASSERT_TRUE(accountPage()->findChild<PairQR*>());
    const std::string session = cloud.addSession("ann@example.org");
    arrives({"ann@example.org", session, cloud.base()});
    ASSERT_TRUE(servedUntil([&] { return pageText().find("ann@example.org") != std::string::npos; }));
    EXPECT_NE(pageText().find(state->ui().t()("s.ac.thisMac")), std::string::npos);
    state->settings().save({{"uiSkin", "indigo"}});

    for (const auto& file : {support() / "config.json", support() / "account.json"}) {
        SCOPED_TRACE(file.string());
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(readFile(file).find(session), std::string::npos);
    }
    // The next start finds the credential in the keyring.
    auto again = make([&] {
        auto environment = this->environment();
        environment.keychain = true;
        return environment;
    }());
    ASSERT_TRUE(again->account().signedIn());
    EXPECT_EQ(again->account().signedIn()->session, session);
}

TEST_F(AccountOverKeyring, WithoutASecretServiceThePageOpensAndClaimsNoKeyring) {
    open(SecretServiceFixture::Start::busOnly);
    EXPECT_TRUE(accountPage()->findChild<PairQR*>());
    arrives({"ann@example.org", cloud.addSession("ann@example.org"), cloud.base()});
    ASSERT_TRUE(servedUntil([&] { return pageText().find("ann@example.org") != std::string::npos; }));
    for (const std::string word : {"keyring", "Keyring", "keychain", "Keychain", "Secret Service", "secure"})
        EXPECT_EQ(pageText().find(word), std::string::npos) << word << "\n" << pageText();
}

}  // namespace
}  // namespace tolvex::test
