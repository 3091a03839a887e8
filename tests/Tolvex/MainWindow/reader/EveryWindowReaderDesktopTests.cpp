// Every window of the app as a screen reader reads it, in English and in Russian: the main window's pages and settings
// sections, an alert, the quick panel, the tray's panel, the interpreter's window, the teleprompter and the welcome
// window's steps, each opened in turn in one process on a private desktop with openbox and the accessibility bridge
// on, and read over AT-SPI as Orca does.
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "Kit/A/AAlert.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "State/QtMainQueue.hpp"
#include "State/SettingsSection.hpp"
#include "State/WorkspacePage.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tray/MenuPanelView.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "Tray/QuickPanelView.hpp"
#include "support/AccessibleTree.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using WalkedTree = std::vector<AccessibleNode>;

// Roles a reader cannot announce as a control.
const std::set<std::string, std::less<>> rolesWithoutMeaning{"", "unknown", "invalid", "filler", "redundant object"};

// The stops allowed a role of no meaning, by the text that names them, each with its reason.
struct AllowedStop {
    const char* role;
    const char* nameKey;
    const char* reason;
};
const AllowedStop allowedStops[] = {
    {"filler", "hud.resultArea",
     "the quick panel's scrolled result takes the keyboard to scroll; Qt reads every scroll area as a filler"},
    {"filler", "interp.transcriptArea",
     "the interpreter's scrolled lines take the keyboard to scroll; Qt reads every scroll area as a filler"},
};

// The keyboard's stops that show and that a reader cannot announce, each with the three objects before it in the tree;
// `allowed` holds the role and name of each allowed one.
std::string stopsWithoutNameOrRole(const WalkedTree& tree,
                                   const std::set<std::pair<std::string, std::string>>& allowed) {
    std::ostringstream found;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const AccessibleNode& node = tree[i];
        if (!node.has(ATSPI_STATE_FOCUSABLE) || !node.has(ATSPI_STATE_SHOWING)) continue;
        if (!node.name.empty() && !rolesWithoutMeaning.contains(node.role)) continue;
        if (!node.name.empty() && allowed.contains({node.role, node.name})) continue;
        found << "\n " << node.role << " \"" << node.name << "\" after";
        for (std::size_t j = i >= 3 ? i - 3 : 0; j < i; ++j)
            found << " " << tree[j].role << " \"" << tree[j].name << "\"";
    }
    return found.str();
}

// Whether an object of that name shows, of that role unless it is empty.
bool showsNamed(const WalkedTree& tree, const std::string& role, const std::string& name) {
    return std::ranges::any_of(tree, [&](const AccessibleNode& node) {
        return (role.empty() || node.role == role) && node.name == name && node.has(ATSPI_STATE_SHOWING);
    });
}

// The app's windows over an app state whose translator answers from a scripted client.
class WindowsReader : public ViewFixture {
protected:
    WindowsReader() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        CloudAccess::set("http://127.0.0.1:9", "pass");
        state->save({{"assistProvider", "cloud"}});
        state->translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
        main = std::make_unique<MainWindowController>(*state);
        main->defaultsFile = dir / "defaults.ini";
        interpreterWindow.defaultsFile = dir / "interpreter.ini";
    }
    ~WindowsReader() override {
        for (QWidget* window : {main->window(), interpreterWindow.window(), welcome.window()})
            if (window) window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloudAccess::set("", std::nullopt);
    }

    // Reads the app's tree once `shows` names a showing object of `role`, and checks its stops.
    void walk(const std::string& what, const std::string& role, const std::string& shows) {
        SCOPED_TRACE(what);
        WalkedTree tree;
        const bool ready = servedUntil(
            [&] {
                tree = served([] { return processTree(getpid()); });
                return showsNamed(tree, role, shows);
            },
            20s);
        ASSERT_TRUE(ready) << what << ": no " << role << " \"" << shows << "\"";
        std::set<std::pair<std::string, std::string>> allowed;
        for (const AllowedStop& stop : allowedStops) allowed.emplace(stop.role, text(stop.nameKey));
        EXPECT_EQ(stopsWithoutNameOrRole(tree, allowed), "") << "stops a reader cannot announce";
    }

    void walkMainWindow() {
        main->show();
        ASSERT_TRUE(servedUntil([&] { return main->window()->isActiveWindow(); }, 20s));
        // Each page with what shows that it is there: its heading, or the history's search field.
        for (const auto& [page, shows] : {std::pair{WorkspacePage::translate, "ws.page.translate"},
                                          std::pair{WorkspacePage::correct, "ws.page.correct"},
                                          std::pair{WorkspacePage::dictation, "ws.page.dictation"},
                                          std::pair{WorkspacePage::interpreter, "ws.page.interpreter"},
                                          std::pair{WorkspacePage::sessions, "s.se.title"},
                                          std::pair{WorkspacePage::history, "ws.searchHistory"}}) {
            state->workspace().go(page);
            walk(std::string(WorkspacePages::rawValue(page)), "", text(shows));
        }
        for (const SettingsSection section : SettingsSections::allCases) {
            state->workspace().openSettings(section, std::nullopt);
            const std::string raw(SettingsSections::rawValue(section));
            walk("settings " + raw, "heading", text("ws.set." + raw));
        }
    }

    void walkAlert() {
        auto alert = std::make_shared<AAlert>();
        alert->messageText = text("ws.clearHistoryTitle");
        alert->informativeText = text("ws.clearHistoryText");
        alert->buttons = {{text("ws.clearHistory"), true}, {text("common.cancel")}};
        alert->beginSheetModal(main->window(), [](int) {});
        // Named by its title.
        walk("alert", "dialog", alert->messageText);
        alert->abandon();
    }

    void walkQuickPanel() {
        QuickPanelModel model(*state);
        QuickPanelView panel(*state, model, {});
        panel.setWindowTitle("Tolvex");
        panel.resize(520, 290);
        panel.show();
        walk("quick panel", "", text("hud.replace"));
    }

    void walkTrayPanel() {
        MenuPanelView panel(*state, std::nullopt, {});
        panel.setWindowTitle("Tolvex");
        panel.show();
        walk("tray panel", "", text("ws.menuOpen"));
    }

    void walkTeleprompter() {
        TeleprompterController teleprompter(*state, *service);
        teleprompter.defaultsFile = dir / "teleprompter.ini";
        teleprompter.show();
        walk("teleprompter", "push button", text("common.close"));
        teleprompter.discardPanel();
    }

    void walkInterpreterWindow() {
        interpreterWindow.open();
        walk("interpreter window", "", text("interp.title"));
        interpreterWindow.window()->close();
    }

    void walkWelcome() {
        for (const WelcomeStep step : welcomeSteps) {
            welcome.show(WelcomeMode::hybrid, step, true);
            ASSERT_TRUE(welcome.window());
            walk("welcome " + std::string(rawValue(step)), "", welcome.window()->windowTitle().toStdString());
        }
        welcome.window()->close();
    }

    ScriptedModelClient client{"Hallo, wie geht's?"};
    std::unique_ptr<MainWindowController> main;
    InterpreterWindowController interpreterWindow{*state, *service};
    WelcomeWindowController welcome{*state};
};

// In either language, every stop of the keyboard in every window has a name and a role a reader announces. One
// language a test, so that the two run side by side.
class EveryWindowInALanguage : public WindowsReader, public testing::WithParamInterface<const char*> {};

TEST_P(EveryWindowInALanguage, HasANameAndARoleOnEveryStop) {
    state->save({{"uiLanguage", GetParam()}});
    state->reloadLocale();
    walkMainWindow();
    walkAlert();
    // The other windows each alone, so that what is found is theirs.
    main->window()->close();
    walkQuickPanel();
    walkTrayPanel();
    walkInterpreterWindow();
    walkTeleprompter();
    walkWelcome();
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryWindowInALanguage, testing::Values("en", "ru"));

}  // namespace

}  // namespace tolvex::test
