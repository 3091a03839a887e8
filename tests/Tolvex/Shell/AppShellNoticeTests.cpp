#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Settings/MemorySecrets.hpp"
#include "Storage/HistoryStore.hpp"
#include "Text/InternetDate.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"
#include "support/AlertDriver.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using AccessGap = AppShell::AccessGap;

// A shell whose alerts are answered at once with the first button and kept.
class AppShellNoticeTest : public test::ShellFixture {
protected:
    void launchKeepingAlerts() {
        auto launch = fakeLaunch();
        launch.showAlert = [this](const Alert& alert) {
            alerts.push_back(alert);
            return Alert::firstButton;
        };
        shell = std::make_unique<test::RecordingShell>(std::move(launch), steps);
        shell->startUp();
        // The history is first read on a worker; the views are told to reload once it is read.
        ASSERT_TRUE(test::waitFor([this] {
            main->drain();
            return shell->state()->records().historyVersion() > 0;
        }));
        QCoreApplication::processEvents();
    }

    // A history entry of the given age, written before the app starts.
    void addHistoryEntry(std::chrono::hours age) {
        HistoryStore history(support());
        history.add({.id = "old-entry",
                     .kind = HistoryEntry::Kind::translation,
                     .date = std::chrono::system_clock::now() - age,
                     .source = "Привет, 世界",
                     .result = "Hello, world 👋"},
                    365);
    }

    std::vector<Alert> alerts;
};

// A settings file that cannot be read costs the user nothing more: the start says once where it went, and the
// history is not pruned with the default that stands in for the lost choice.
TEST_F(AppShellNoticeTest, AnUnreadableSettingsFileIsToldOnceAndPrunesNothing) {
    struct Case {
        const char* what;
        std::string config;
        bool told;
        bool entryKept;
    };
    for (const auto& c : {Case{"damaged", "{\"historyDays\": 365, \"theme\": \"dark\xff\"}", true, true},
                          Case{"read, no choice", "{\"theme\": \"dark\"}", false, false},
                          Case{"read, a year", "{\"historyDays\": 365}", false, true}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(support());
        std::filesystem::create_directories(support());
        std::ofstream(support() / "config.json", std::ios::binary) << c.config;
        addHistoryEntry(100 * 24h);
        alerts.clear();
        launchKeepingAlerts();

        EXPECT_EQ(shell->state()->records().history().entries(365).size(), c.entryKept ? 1u : 0u);
        ASSERT_EQ(alerts.size(), c.told ? 1u : 0u);
        if (c.told) {
            const auto aside = shell->state()->settings().store().setAsideAtLoad();
            ASSERT_TRUE(aside);
            EXPECT_EQ(alerts[0].message, "Tolvex could not read its settings");
            EXPECT_NE(alerts[0].informative.find(aside->string()), std::string::npos) << alerts[0].informative;
            EXPECT_NE(alerts[0].informative.find((support() / "config.json").string()), std::string::npos);
        }

        // A dictation remembered meanwhile prunes nothing either.
        shell->state()->records().remember({.id = "new",
                                            .kind = HistoryEntry::Kind::dictation,
                                            .date = std::chrono::system_clock::now(),
                                            .result = "Київ"});
        EXPECT_EQ(shell->state()->records().history().entries(365).size(), c.entryKept ? 2u : 1u);
        shell.reset();
    }
}

// The next start with the damage behind it tells nothing, and still keeps the history until the user chooses.
TEST_F(AppShellNoticeTest, TheStartAfterTheDamageTellsNothingAndPrunesOnlyOnceTheUserChooses) {
    writeConfig(nlohmann::json::array());
    launchKeepingAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    shell.reset();

    addHistoryEntry(100 * 24h);
    alerts.clear();
    launchKeepingAlerts();
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(shell->state()->records().history().entries(365).size(), 1u);

    shell->state()->settings().save({{"historyDays", 30}});
    shell->settingsSaved({"historyDays"});
    EXPECT_EQ(shell->state()->records().history().entries(365).size(), 0u);
}

// A history that could not be read in full is told once, after the launch pause: which file, and where it was kept.
// The start after it reads the entries written in its place and tells nothing.
TEST_F(AppShellNoticeTest, ADamagedHistoryIsToldOnceWithWhereItWasKept) {
    const std::string date = InternetDate::format(std::chrono::system_clock::now() - 1h, false);
    struct Case {
        const char* what;
        std::optional<std::string> file;  // none: a FIFO, which no read may wait on
        std::size_t kept;
    };
    for (const auto& c :
         {Case{"cut short",
               R"([{"id":"a","kind":"dictation","date":")" + date + R"(","source":"","result":"kept"},{"id":"b","ki)",
               1},
          Case{"a FIFO", std::nullopt, 0}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(support());
        std::filesystem::create_directories(support());
        const std::filesystem::path file = support() / "history.json";
        if (c.file) {
            std::ofstream(file, std::ios::binary) << *c.file;
        } else {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        }
        alerts.clear();
        launchKeepingAlerts();

        ASSERT_EQ(alerts.size(), 1u);
        const std::filesystem::path aside = shell->state()->records().history().setAside();
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(alerts[0].message, "Tolvex could not read all of its history");
        EXPECT_NE(alerts[0].informative.find(file.string()), std::string::npos) << alerts[0].informative;
        EXPECT_NE(alerts[0].informative.find(aside.string()), std::string::npos) << alerts[0].informative;
        if (c.file) {
            EXPECT_EQ(test::readFile(aside), *c.file);
        }
        EXPECT_EQ(shell->state()->records().history().entries(30).size(), c.kept);
        shell.reset();

        alerts.clear();
        launchKeepingAlerts();
        EXPECT_TRUE(alerts.empty()) << "the next start";
        EXPECT_EQ(shell->state()->records().history().entries(30).size(), c.kept);
        EXPECT_TRUE(std::filesystem::exists(aside));
        shell.reset();
    }
}

// The accessibility prompt switches accessibility on and shows an alert only when something is still missing,
// says what, and does not come back once the user answered that same alert.
TEST_F(AppShellNoticeTest, TheAccessibilityAlertShowsOnlyWhatIsStillMissingAndOnlyUntilAnswered) {
    launch();
    AppState& state = *shell->state();
    int requests = 0;
    std::vector<Alert> shown;
    AccessGap gap = AccessGap::none;
    int answer = Alert::firstButton;
    const AppShell::AccessibilityPrompt prompt{.request = [&] { ++requests; },
                                               .gap = [&] { return gap; },
                                               .run =
                                                   [&](const Alert& alert) {
                                                       shown.push_back(alert);
                                                       return answer;
                                                   }};

    // Switched on by the request: nothing to tell.
    AppShell::showAccessibilityAlert(state, prompt);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(shown.empty());

    struct Case {
        AccessGap gap;
        const char* says;
    };
    for (const auto& c : {Case{AccessGap::noAccessibilityBus, "at-spi2-core"},
                          Case{AccessGap::accessibilityOff, "stayed off"}, Case{AccessGap::noXTest, "XTEST"}}) {
        gap = c.gap;
        shown.clear();
        AppShell::showAccessibilityAlert(state, prompt);
        ASSERT_EQ(shown.size(), 1u) << c.says;
        EXPECT_NE(shown[0].informative.find(c.says), std::string::npos) << shown[0].informative;
        EXPECT_EQ(shown[0].informative.find("has switched accessibility on"), std::string::npos);

        // Answered: the next start does not ask again, unless something else is missing then.
        AppShell::showAccessibilityAlert(state, prompt);
        EXPECT_EQ(shown.size(), 1u) << c.says;
    }

    // "Ask Again" asks again.
    gap = AccessGap::noAccessibilityBus;
    answer = Alert::firstButton + 1;
    requests = 0;
    AppShell::showAccessibilityAlert(state, prompt);
    EXPECT_EQ(requests, 2);
}

// The app's quit closes an accessibility alert that is still open: that is no answer, so the next start asks again,
// and an answer then is kept.
TEST_F(AppShellNoticeTest, AnAccessibilityAlertClosedByTheQuitIsAskedAgainAtTheNextStart) {
    int requests = 0;
    int shown = 0;
    const AppShell::AccessibilityPrompt prompt{.request = [&] { ++requests; },
                                               .gap = [] { return AccessGap::accessibilityOff; },
                                               .run =
                                                   [&](const Alert& alert) {
                                                       ++shown;
                                                       return Alert::runModal(alert);
                                                   }};
    const auto answered = [this] {
        return shell->state()->settings().store().text(SettingsKeys::accessibilityAnswered);
    };
    // As in the app, which lives on in the tray, the last window closed is no quit of its own.
    QApplication::setQuitOnLastWindowClosed(false);
    launch();
    QTimer::singleShot(0, [&] {
        test::whenAlertShown([](DialogPanel&) { QCoreApplication::quit(); });
        AppShell::showAccessibilityAlert(*shell->state(), prompt);
    });
    QApplication::exec();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(requests, 1) << "the quit chose no button, \"Ask Again\" neither";
    EXPECT_EQ(answered(), "");
    shell.reset();

    launch();
    test::whenAlertShown([](DialogPanel& panel) { panel.alert()->press(0); });
    AppShell::showAccessibilityAlert(*shell->state(), prompt);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(answered(), "accessibilityOff");
    QApplication::setQuitOnLastWindowClosed(true);
}

// A save that fails is said in the tray's menu until a later one succeeds.
TEST_F(AppShellNoticeTest, ASaveProblemStaysInTheTrayMenuUntilASaveSucceeds) {
    launch();
    AppState& state = *shell->state();
    const auto menuItems = [] {
        std::vector<std::string> items;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (!menu) continue;
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && !action->isSeparator()) items.push_back(action->text().toStdString());
            }
        }
        return items;
    };
    const auto shows = [&](const std::string& text) {
        for (const auto& item : menuItems()) {
            if (item.find(text) != std::string::npos) return true;
        }
        return false;
    };

    std::filesystem::remove_all(support() / "config.json");
    std::filesystem::create_directories(support() / "config.json");  // the atomic rename over a folder fails
    EXPECT_FALSE(state.settings().save({{"theme", "dark"}}));
    EXPECT_TRUE(shows("Settings could not be saved"));

    std::filesystem::remove_all(support() / "config.json");
    EXPECT_TRUE(state.settings().save({{"theme", "light"}}));
    EXPECT_FALSE(shows("Settings could not be saved"));
}

class AppStateSaveProblemTest : public test::AppStateFixture {};

// A key the keyring would not delete is no silent success: the save says which, until a save does all it was asked.
TEST_F(AppStateSaveProblemTest, AKeyTheKeyringKeepsIsToldUntilASaveDoesAllItWasAsked) {
    auto keys = std::make_shared<MemorySecrets>(Secrets{{"cloudApiKey", "sk-1"}});
    auto environment = this->environment();
    environment.keychain = true;
    environment.secrets = [keys](const std::optional<std::string>& service) -> std::shared_ptr<SecretStorage> {
        if (!service) return keys;
        return std::make_shared<MemorySecrets>();
    };
    auto state = make(std::move(environment));
    keys->setLocked(true);

    EXPECT_TRUE(state->settings().save({{"cloudApiKey", ""}})) << "the file was written";
    ASSERT_TRUE(state->settings().lastSave().error);
    EXPECT_NE(state->settings().lastSave().error->find("could not be deleted from the keyring"), std::string::npos);
    EXPECT_NE(state->settings().lastSave().error->find("cloudApiKey"), std::string::npos);
    EXPECT_EQ(state->settings().store().string("cloudApiKey"), "sk-1");

    keys->setLocked(false);
    EXPECT_TRUE(state->settings().save({{"cloudApiKey", ""}}));
    EXPECT_EQ(state->settings().lastSave().error, std::nullopt);
    EXPECT_EQ(keys->stored(), Secrets{});
}

}  // namespace
}  // namespace tolvex
