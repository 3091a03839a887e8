// A language switch while every window of the app is open: the real shell's start-up over a test environment, the
// real main window, quick panel, tray panel, interpreter window, teleprompter and welcome window offscreen.
#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindowAppFixture.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/QuickPanelWindow.hpp"
#include "Tray/TrayIconController.hpp"

namespace tolvex::test {
namespace {

// Texts of one language that may show in the other one, each with its reason.
const std::map<std::string, const char*> allowedInTheOtherLanguage{
    {"English", "the interface language's own name, as its choice names it in every language"},
    {"Русский", "the interface language's own name, as its choice names it in every language"},
    {"Esc", "the key's name as the cap prints it, on Russian keyboards too"},
};

// One thing a window shows or a reader hears, with where it is.
struct Seen {
    std::string text;
    std::string where;
};

void addSeen(std::vector<Seen>& seen, const QString& text, const QWidget& widget, const char* what) {
    if (text.trimmed().isEmpty()) return;
    const std::string where = widget.window()->metaObject()->className() + std::string(" > ") +
                              widget.metaObject()->className() + " " + widget.objectName().toStdString() + " (" + what +
                              ")";
    seen.push_back({text.toStdString(), where});
}

// Every visible widget's text, tooltip, placeholder and accessible name and description in every open window.
std::vector<Seen> everythingShown() {
    std::vector<Seen> seen;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible()) continue;
            if (QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(widget)) {
                addSeen(seen, reading->text(QAccessible::Name), *widget, "name");
                addSeen(seen, reading->text(QAccessible::Description), *widget, "description");
            }
            addSeen(seen, kit::plainToolTip(*widget), *widget, "tooltip");
            if (auto* label = qobject_cast<KitLabel*>(widget))
                addSeen(seen, QString::fromStdString(label->text()), *widget, "text");
            if (auto* text = qobject_cast<KitText*>(widget))
                addSeen(seen, text->document().toPlainText(), *widget, "text");
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) addSeen(seen, button->text(), *widget, "text");
            if (auto* field = qobject_cast<QLineEdit*>(widget)) {
                addSeen(seen, field->placeholderText(), *widget, "placeholder");
            }
            if (auto* field = qobject_cast<QTextEdit*>(widget)) {
                addSeen(seen, field->placeholderText(), *widget, "placeholder");
            }
            if (auto* keys = qobject_cast<KeysText*>(widget))
                for (const KeysTextItem& item : keys->items()) {
                    addSeen(seen, QString::fromStdString(item.text), *widget, "keys");
                    for (const std::string& cap : item.keys) addSeen(seen, QString::fromStdString(cap), *widget, "cap");
                }
        }
    }
    return seen;
}

// The texts of `other` that the language shown writes differently; templates are left out, as no widget shows one
// unfilled.
std::set<std::string> textsOnlyIn(const UITextTable& other, const UITextTable& shown) {
    std::set<std::string> only;
    for (const auto& [key, text] : other) {
        if (text.find('{') != std::string::npos) continue;
        const auto same = shown.find(key);
        if (same != shown.end() && same->second == text) continue;
        if (allowedInTheOtherLanguage.contains(text)) continue;
        only.insert(text);
    }
    // A text both tables hold under some key reads right in either language.
    for (const auto& [key, text] : shown) only.erase(text);
    return only;
}

class EveryWindowLanguageSwitch : public MainWindowAppFixture {
protected:
    EveryWindowLanguageSwitch() {
        writeConfig({{"historyEnabled", true},
                     {"apiProvider", "cloud"},
                     {"targetLanguage", "de"},
                     {"uiLanguage", "en"},
                     {"hotkey", "Ctrl+Alt+Space"}});
        adjustLaunch = [](AppLaunch& launch) {
            launch.makeWelcomeWindow = [](AppState& state) {
                return std::make_unique<WelcomeWindowController>(state.ui(), state.settings(), state.models(),
                                                                 state.workspace(), state.links());
            };
            launch.makeInterpreterWindow = [](AppState& state, InterpreterService& interpreter) {
                return std::make_unique<InterpreterWindowController>(state, interpreter, interpreter,
                                                                     interpreter.speech(), interpreter.liveSession());
            };
        };
    }

    // Opens every window beside the main window: the welcome window, the interpreter's own window or the
    // teleprompter (showing either puts the other away), the tray's panel and the quick panel.
    void openTheOtherWindows(bool teleprompter) {
        shell->welcomeWindow()->show(std::nullopt, WelcomeWindowController::Step::mode, true);
        if (teleprompter && app().links().teleprompter) {
            app().links().teleprompter->show();
        } else {
            // The shell sends the interpreter to the main window's page; its own window is asked for directly.
            InterpreterWindowController& interpreter = *shell->interpreterWindow();
            const auto toMainWindow = std::exchange(interpreter.openInMainWindow, std::nullopt);
            interpreter.show();
            interpreter.openInMainWindow = toMainWindow;
        }
        settle();
        TrayIconController& icon = *shell->trayIcon();
        if (!icon.panel().isShown()) icon.showPanel(QRect(600, 0, 24, 24));
        settle();
        shell->quickPanel()->QuickPanelController::showClipboard("Guten Morgen");
        settle();
    }

    void switchTo(const char* language) {
        app().settings().save({{"uiLanguage", language}});
        app().ui().reloadLocale();
        settle();
    }

    // What of `other`'s texts any open window shows.
    static std::vector<std::string> leftovers(const UITextTable& other, const UITextTable& shown) {
        const std::set<std::string> foreign = textsOnlyIn(other, shown);
        std::vector<std::string> found;
        for (const Seen& seen : everythingShown())
            if (foreign.contains(seen.text)) found.push_back("\"" + seen.text + "\" in " + seen.where);
        return found;
    }

    // The open windows, as their classes and names say. The tray's panel is read while open but left out here: it
    // closes whenever another window takes the activation, as a page built anew may.
    static std::multiset<std::string> openWindows() {
        std::multiset<std::string> open;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() != "MenuPanel")
                open.insert(window->metaObject()->className() + std::string(" ") + window->objectName().toStdString());
        return open;
    }
};

TEST_F(EveryWindowLanguageSwitch, EveryOpenWindowReadsOnlyTheNewLanguage) {
    const SharedData shared(SharedData::resourceFile());
    const auto texts = shared.texts();
    const auto english = texts.at("en").get<UITextTable>();
    const auto russian = texts.at("ru").get<UITextTable>();
    launchApp();

    // Each main page is switched to Russian and back. A settings section is built anew at each switch, all of them
    // by one rebuild: each is switched once, the direction alternating, which keeps the test near ten seconds.
    struct Stop {
        std::string what;
        std::function<void()> open;
        bool andBack;
    };
    std::vector<Stop> stops;
    for (WorkspacePage page : WorkspacePages::allCases)
        stops.push_back(
            {"the " + std::string(WorkspacePages::rawValue(page)) + " page", [this, page] { openOn(page); }, true});
    for (SettingsSection section : SettingsSections::allCases)
        stops.push_back({"the " + std::string(SettingsSections::rawValue(section)) + " settings",
                         [this, section] {
                             app().workspace().openSettings(section, std::nullopt);
                             app().links().mainWindowOpener();
                             settle();
                         },
                         false});
    bool teleprompter = false;
    bool inRussian = false;
    const auto switchOver = [&](const std::multiset<std::string>& open) {
        inRussian = !inRussian;
        switchTo(inRussian ? "ru" : "en");
        EXPECT_EQ(inRussian ? leftovers(english, russian) : leftovers(russian, english), std::vector<std::string>{})
            << (inRussian ? "English left after switching to Russian" : "Russian left after switching to English");
        EXPECT_EQ(openWindows(), open) << "the switch closes no window";
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.what);
        stop.open();
        openTheOtherWindows(teleprompter);
        teleprompter = !teleprompter;
        const std::multiset<std::string> open = openWindows();
        // The welcome window, the main window, the quick panel, and the teleprompter or the interpreter's own window.
        EXPECT_GE(open.size(), 4U) << ::testing::PrintToString(open);
        EXPECT_TRUE(open.contains("tolvex::QuickPanelWindow QuickPanel")) << ::testing::PrintToString(open);
        EXPECT_EQ(open.count("tolvex::AppWindow MainWindow"), 1U) << ::testing::PrintToString(open);
        EXPECT_TRUE(shell->trayIcon()->panel().isShown());
        switchOver(open);
        if (stop.andBack) switchOver(open);
    }
}

}  // namespace
}  // namespace tolvex::test
