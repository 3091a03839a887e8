// Every window of the app as a screen reader reads it, in English and in Russian: the main window's pages, settings
// sections and every kind of settings subpage, an alert, the quick panel, the tray's panel, the interpreter's window,
// the teleprompter and the welcome window's steps, each opened in turn in one process on a private desktop with openbox
// and the accessibility bridge on, and read over AT-SPI as Orca does.
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "Kit/A/AAlert.hpp"
#include "Kit/A/Spinner.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "State/QtMainQueue.hpp"
#include "State/SettingsSection.hpp"
#include "State/WorkspacePage.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/MainWindow/reader/ReaderWalkChecks.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tray/MenuPanelView.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "Tray/QuickPanelView.hpp"
#include "support/AccessibleTree.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using namespace readerwalk;

// What each check of the walk looks for.
enum class WalkCheck { nameAndRole, ownName, roleOfChoice };

// The objects a check lets through, by their role and the text that names them, each with its reason.
struct AllowedObject {
    WalkCheck check;
    const char* role;
    const char* nameKey;
    const char* reason;
};
const AllowedObject allowedObjects[] = {
    {WalkCheck::nameAndRole, "filler", "hud.resultArea",
     "the quick panel's scrolled result takes the keyboard to scroll; Qt reads every scroll area as a filler"},
    {WalkCheck::nameAndRole, "filler", "interp.transcriptArea",
     "the interpreter's scrolled lines take the keyboard to scroll; Qt reads every scroll area as a filler"},
};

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
        state->settings().save({{"assistProvider", "cloud"}});
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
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

    Allowed allowedBy(WalkCheck check) const {
        Allowed allowed;
        for (const AllowedObject& object : allowedObjects)
            if (object.check == check) allowed.emplace(object.role, text(object.nameKey));
        return allowed;
    }

    // Reads the app's tree once `shows` names a showing object of `role`, and checks its stops.
    // `current` names the choice that led there (a sidebar's entry), which must read as the current one.
    void walk(const std::string& what, const std::string& role, const std::string& shows,
              const std::string& current = {}) {
        SCOPED_TRACE(what);
        WalkedTree& tree = walked;
        tree.clear();
        const bool ready = servedUntil(
            [&] {
                tree = served([] { return processTree(getpid()); });
                return showsNamed(tree, role, shows);
            },
            20s);
        ASSERT_TRUE(ready) << what << ": no " << role << " \"" << shows << "\"";
        EXPECT_EQ(stopsWithoutNameOrRole(tree, allowedBy(WalkCheck::nameAndRole)), "")
            << "stops a reader cannot announce";
        EXPECT_EQ(stopsOfOneName(tree, allowedBy(WalkCheck::ownName)), "") << "stops a reader cannot tell apart";
        EXPECT_EQ(misreadChoices(tree, allowedBy(WalkCheck::roleOfChoice)), "") << "toggles and choices misread";
        EXPECT_EQ(dialogsWithoutName(tree), "") << "dialogs a reader cannot name";
        EXPECT_TRUE(current.empty() || showsCurrentChoice(tree, current)) << "\"" << current << "\" is not current";
    }

    void walkMainWindow() {
        main->show();
        ASSERT_TRUE(servedUntil([&] { return main->window()->isActiveWindow(); }, 20s));
        // Each page with what shows that it is there (its heading, or the history's search field) and the sidebar's
        // entry that is current on it.
        struct Page {
            WorkspacePage page;
            const char* showsKey;
            const char* entryKey;
        };
        for (const Page& page :
             {Page{WorkspacePage::translate, "ws.page.translate", "ws.page.translate"},
              Page{WorkspacePage::correct, "ws.page.correct", "ws.page.correct"},
              Page{WorkspacePage::dictation, "ws.page.dictation", "ws.page.dictation"},
              Page{WorkspacePage::interpreter, "ws.page.interpreter", "ws.page.interpreter"},
              Page{WorkspacePage::sessions, "s.se.title", ""}, Page{WorkspacePage::history, "ws.searchHistory", ""}}) {
            state->workspace().go(page.page);
            walk(std::string(WorkspacePages::rawValue(page.page)), "", text(page.showsKey),
                 *page.entryKey ? text(page.entryKey) : "");
        }
        for (const SettingsSection section : SettingsSections::allCases) {
            state->workspace().openSettings(section, std::nullopt);
            const std::string raw(SettingsSections::rawValue(section));
            walk("settings " + raw, "heading", text("ws.set." + raw), text("ws.set." + raw));
        }
        walkSubpages();
    }

    // Every kind of subpage, each from the section that opens it; one style's instruction stands for all five.
    void walkSubpages() {
        using Kind = SettingsSubpage::Kind;
        const std::pair<SettingsSection, SettingsSubpage> subpages[] = {
            {SettingsSection::translate,
             SettingsSubpage::instruction(EditablePrompt::forStyle(TranslationStyle::formal))},
            {SettingsSection::assist, SettingsSubpage::instruction({EditablePrompt::Kind::grammar})},
            {SettingsSection::interpreter, SettingsSubpage::instruction({EditablePrompt::Kind::interpreter})},
            {SettingsSection::dictation, SettingsSubpage::of(Kind::words)},
            {SettingsSection::dictation, SettingsSubpage::of(Kind::wishes)},
            {SettingsSection::about, SettingsSubpage::of(Kind::licenses)},
        };
        for (const auto& [section, subpage] : subpages) {
            state->workspace().openSettings(section, std::nullopt);
            auto* settings = main->window()->findChild<SettingsPage*>();
            ASSERT_TRUE(settings);
            settings->openSubpage(subpage);
            // The notices are read on a worker; their text comes in place of a spinner.
            ASSERT_TRUE(servedUntil(
                [&] { return std::ranges::none_of(settings->findChildren<Spinner*>(), &QWidget::isVisible); }, 20s));
            // Its subtitle tells one instruction from another.
            walk("subpage of " + std::string(SettingsSections::rawValue(section)) + ": " + settings->title(), "",
                 settings->subtitle());
            settings->closeSubpage();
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
        QuickPanelModel model(state->settings(), state->models());
        QuickPanelView panel(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                             state->links(), state->account(), model, {});
        panel.setWindowTitle("Tolvex");
        panel.resize(520, 290);
        panel.show();
        walk("quick panel", "", text("hud.replace"));
    }

    void walkTrayPanel() {
        MenuPanelView panel(state->ui(), state->settings(), state->models(), state->links(), state->workspace(),
                            state->updates(), std::nullopt, {});
        panel.setWindowTitle("Tolvex");
        panel.show();
        walk("tray panel", "", text("ws.menuOpen"));
    }

    void walkTeleprompter() {
        TeleprompterController teleprompter(*state, *service, *service, service->speech());
        teleprompter.defaultsFile = dir / "teleprompter.ini";
        teleprompter.show();
        walk("teleprompter", "push button", text("common.close"));
        // Its voice is a toggle, as on the interpreter page.
        EXPECT_TRUE(std::ranges::any_of(walked, [&](const AccessibleNode& node) {
            return toggleRoles.contains(node.role) && node.name == text("ws.voice");
        }));
        teleprompter.discardPanel();
    }

    void walkInterpreterWindow() {
        interpreterWindow.open();
        walk("interpreter window", "", text("interp.title"));
        interpreterWindow.window()->close();
    }

    // Each step in a window of its own, known by its subtitle; the mode step's chosen card is its current choice.
    void walkWelcome() {
        // Done already, so that a step's window closes without asking whether to finish later.
        state->settings().save({{"welcomeDone", true}});
        const std::pair<WelcomeStep, const char*> steps[] = {{WelcomeStep::mode, "welcome.subtitleA"},
                                                             {WelcomeStep::languages, "welcome.langSubA"},
                                                             {WelcomeStep::models, "welcome.speedSub"},
                                                             {WelcomeStep::finish, "welcome.doneSubA"}};
        for (const auto& [step, subtitleKey] : steps) {
            welcome.show(WelcomeMode::hybrid, step, true);
            ASSERT_TRUE(welcome.window());
            walk("welcome " + std::string(rawValue(step)), "", text(subtitleKey),
                 step == WelcomeStep::mode ? text("welcome.mode.hybrid") : "");
            welcome.window()->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(welcome.window());
        }
    }

    WalkedTree walked;  // what the last walk read
    ScriptedModelClient client{"Hallo, wie geht's?"};
    std::unique_ptr<MainWindowController> main;
    InterpreterWindowController interpreterWindow{*state, *service, *service, service->speech(),
                                                  service->liveSession()};
    WelcomeWindowController welcome{state->ui(), state->settings(), state->models(), state->workspace(),
                                    state->links()};
};

// In either language, every stop of the keyboard in every window has a name and a role a reader announces, and a name
// no other stop of its group shares; every toggle and every choice reads in a role that says its state, one choice
// of a group current, the one that led to the page shown among them. One language a test, so that the two run side
// by side.
class EveryWindowInALanguage : public WindowsReader, public testing::WithParamInterface<const char*> {};

TEST_P(EveryWindowInALanguage, HasANameAndARoleOnEveryStop) {
    state->settings().save({{"uiLanguage", GetParam()}});
    state->ui().reloadLocale();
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
