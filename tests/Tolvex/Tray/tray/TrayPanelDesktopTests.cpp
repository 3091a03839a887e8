// The tray's menu panel end to end: the app started in this process on a desktop with a window manager (openbox)
// and a tray (trayer), first at the top of the screen and then at the bottom. The icon is found among the tray's
// windows as any X client sees them, and the user clicks and types through XTest on the core devices.
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

#include "Kit/A/AKeys.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Shell/AppLaunch.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "State/PermissionsStatus.hpp"
#include "Text/Utf16.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/QuickPanelModel.hpp"
#include "Tray/QuickPanelWindow.hpp"
#include "Tray/TrayIconController.hpp"
#include "Tray/UsageTexts.hpp"
#include "support/ChildProcess.hpp"
#include "support/OwnAccessibleTree.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TextApp.hpp"
#include "support/XWindowTree.hpp"
#include "support/qt/OpenboxTestMain.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

const UsageSample fixed{.cpu = 4.5,
                        .gpu = 0,
                        .memoryBytes = 1'260'000'000,
                        .parts = {{UsagePart::app, 2.5, 0, 1'000'000'000}, {UsagePart::llm, 2, 0, 260'000'000}}};

void serveFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) QTest::qWait(1);
}

template <class F>
bool servedUntil(F condition, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QTest::qWait(1);
    }
    return true;
}

QRect onScreen(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }

// The app as it starts, with its tray icon sampling fixed figures at the test's tick.
class TrayPanelOnDesktop : public testing::Test {
protected:
    TrayPanelOnDesktop() {
        // As the program sets itself up: its windows' class is "Tolvex", and closing the last one ends nothing.
        QApplication::setStyle("Fusion");
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setApplicationName("Tolvex");
        // The quick panel reads the other application's selection as a screen reader does.
        platform::AccessibilityBus::setEnabled(true);
        const auto support = openbox->desktop().folder() / "data" / "Tolvex";
        std::filesystem::create_directories(support);
        std::ofstream(support / "config.json") << R"({"welcomeDone": true, "hotkey": "Ctrl+Alt+Y"})";
        AppLaunch launch;
        launch.makeTrayIcon = [this](AppState& state) {
            return std::make_unique<TrayIconController>(
                state.ui(), state.settings(), state.models(), state.links(), state.workspace(), state.updates(),
                [] { return std::optional(fixed); },
                [this](double, std::function<void()> tick) { this->tick = std::move(tick); });
        };
        shell = std::make_unique<AppShell>(std::move(launch));
        shell->startUp();
    }
    ~TrayPanelOnDesktop() override {
        if (shell) shell->shutDown();
        shell.reset();
        serveFor(100ms);
    }

    TrayIconController& tray() const { return *shell->trayIcon(); }
    MenuPanel& panel() const { return tray().panel(); }

    // The icon's window inside the tray, where the X server has it.
    std::optional<QRect> icon() {
        Display* display = XOpenDisplay(openbox->desktop().display().c_str());
        std::optional<QRect> found;
        if (const auto window = nestedIn(display, DefaultRootWindow(display), "Tolvex", "trayer")) {
            XWindowAttributes attributes{};
            Window child = 0;
            int x = 0, y = 0;
            if (XGetWindowAttributes(display, *window, &attributes) && attributes.map_state == IsViewable &&
                attributes.width > 1 && attributes.height > 1 &&
                XTranslateCoordinates(display, *window, attributes.root, 0, 0, &x, &y, &child))
                found = QRect(x, y, attributes.width, attributes.height);
        }
        XCloseDisplay(display);
        return found;
    }

    // The icon once the tray has placed it: a new tray grows and moves as it embeds its icons, so a click aimed at
    // the first place seen can land beside the icon.
    std::optional<QRect> settledIcon() {
        const auto first = icon();
        if (!first) return std::nullopt;
        serveFor(300ms);
        const auto second = icon();
        return second == first ? second : std::nullopt;
    }

    QWidget* row(const char* name) const {
        QWidget* card = panel().menuCard();
        return card ? card->findChild<QWidget*>(name) : nullptr;
    }

    // Opens the panel with a click on the icon.
    bool clickOpens(const QRect& at, unsigned button = 1) {
        x.click(at.center(), button);
        return servedUntil([&] { return panel().isShown() && !panel().window()->visibleRegion().isEmpty(); });
    }

    void checkPanel(const std::string& edge) {
        SCOPED_TRACE(edge);
        std::optional<QRect> at;
        ASSERT_TRUE(servedUntil([&] { return (at = settledIcon()).has_value(); }, 20s)) << openbox->desktop().logs();

        // A left click: the panel beside the icon, on screen, its rows from quick to quit with the hotkey's caps.
        ASSERT_TRUE(clickOpens(*at));
        EXPECT_TRUE(tray().menuOpen());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect card = onScreen(panel().menuCard());
        EXPECT_TRUE(screen.contains(card)) << card.x() << "," << card.y();
        if (edge == "top")
            EXPECT_EQ(card.top(), at->bottom() + 1 + 6);
        else
            EXPECT_EQ(card.bottom() + 1, at->top() - 6);
        for (const char* name : {"tray.quick", "tray.grammar", "tray.dictation", "tray.interpreter", "tray.load",
                                 "tray.open", "tray.settings", "tray.quit"})
            EXPECT_TRUE(row(name) && card.contains(onScreen(row(name)))) << name;
        ASSERT_TRUE(row("tray.quick"));
        const auto* caps = row("tray.quick")->findChild<AKeys*>();
        ASSERT_TRUE(caps);
        EXPECT_EQ(caps->keys(), (std::vector<std::string>{"Ctrl", "Alt", "Y"}));

        // A second click on the icon closes it, and it stays closed.
        x.click(at->center());
        EXPECT_TRUE(servedUntil([&] { return !panel().isShown(); }));
        serveFor(500ms);
        EXPECT_FALSE(panel().isShown());
        EXPECT_FALSE(tray().menuOpen());

        // A right click opens the panel too, never a menu.
        ASSERT_TRUE(clickOpens(*at, 3));
        for (QWidget* widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<QMenu*>(widget) && widget->isVisible());

        // The load row opens the details; Escape closes them, a second Escape the panel.
        ASSERT_TRUE(row("tray.load"));
        x.click(onScreen(row("tray.load")).center());
        ASSERT_TRUE(servedUntil([&] { return panel().details() && panel().details()->isVisible(); }));
        EXPECT_TRUE(screen.contains(onScreen(panel().details())));
        x.type(XK_Escape);
        EXPECT_TRUE(servedUntil([&] { return !panel().details(); }));
        EXPECT_TRUE(panel().isShown());
        x.type(XK_Escape);
        EXPECT_TRUE(servedUntil([&] { return !panel().isShown(); }));

        // A click elsewhere closes it.
        ASSERT_TRUE(clickOpens(*at));
        x.click(screen.center());
        EXPECT_TRUE(servedUntil([&] { return !panel().isShown(); }));
        EXPECT_FALSE(tray().menuOpen());
    }

    // With another application in front holding a selection, the quick row has the quick panel translate it.
    void checkQuickRow() {
        const std::string selected = "Ich wünsche Ihnen einen schönen Tag";
        const std::string line = "Er sagt: " + selected;
        TextApp field(openbox->desktop(), {"--field", "line", "--text", line, "--select", "9",
                                           std::to_string(text::utf16Length(selected))});
        // The window manager gives the new window the focus.
        ASSERT_TRUE(servedUntil([&] { return x.inputFocus() == field.window(); }));
        const auto at = icon();
        ASSERT_TRUE(at);
        ASSERT_TRUE(clickOpens(*at));
        ASSERT_TRUE(row("tray.quick"));
        x.click(onScreen(row("tray.quick")).center());
        EXPECT_TRUE(servedUntil([&] { return !panel().isShown(); }));
        const auto shown = [&] {
            const QuickPanelModel* model = shell->quickPanel()->model();
            return model ? model->shown().text : std::string("(no panel)");
        };
        EXPECT_TRUE(servedUntil([&] { return shown() == selected; }, 20s)) << shown() << field.log();
        EXPECT_TRUE(
            servedUntil([&] { return shell->quickPanel()->panel() && shell->quickPanel()->panel()->isVisible(); }));
    }

    // The open panel as a screen reader finds it in the app's tree: the showing popup menu of that name and, in
    // order, the menu items under it; none when no such menu is read within 20 s.
    struct ReadMenu {
        AccessibleNode menu;
        std::vector<AccessibleNode> items;
        std::string focused() const {
            for (const auto& item : items)
                if (item.has(ATSPI_STATE_FOCUSED)) return item.name;
            return "(none)";
        }
    };
    std::optional<ReadMenu> readMenu(const std::function<bool(const ReadMenu&)>& ready) {
        std::optional<ReadMenu> found;
        servedUntil(
            [&] {
                const auto nodes = ownTree();
                for (auto at = nodes.begin(); at != nodes.end(); ++at) {
                    if (at->role != "popup menu" || !at->has(ATSPI_STATE_SHOWING)) continue;
                    ReadMenu read{*at, {}};
                    for (auto in = at + 1; in != nodes.end() && in->depth > at->depth; ++in)
                        if (in->role == "menu item") read.items.push_back(*in);
                    if (ready(read)) found = read;
                    return found.has_value();
                }
                return false;
            },
            20s);
        return found;
    }

    XView x;
    std::function<void()> tick;
    std::unique_ptr<AppShell> shell;
};

TEST_F(TrayPanelOnDesktop, TheIconOpensThePanelBesideItWhereverTheTrayStands) {
    ASSERT_TRUE(tick);
    tick();
    ASSERT_TRUE(servedUntil([&] { return tray().latest().has_value(); }));
    for (const std::string edge : {"top", "bottom"}) {
        ChildProcess trayer("trayer", {"--edge", edge, "--align", "right", "--widthtype", "request"},
                            {.environment = {}, .output = openbox->desktop().folder() / ("trayer-" + edge + ".txt")});
        checkPanel(edge);
        if (edge == "bottom") checkQuickRow();
        trayer.stop();
        EXPECT_TRUE(servedUntil([&] { return !icon(); }));
    }
}

// A screen reader finds the open panel as the app's popup menu named as the icon is, its rows as menu items named
// by what they do (a hotkey as the description) and the load by its figures. The keyboard starts on the first row, Up
// and Down go from row to row and round the ends, and Return acts on the row.
TEST_F(TrayPanelOnDesktop, AScreenReaderReadsThePanelAsAMenuThatTheArrowKeysGoThrough) {
    ASSERT_TRUE(tick);
    tick();
    ASSERT_TRUE(servedUntil([&] { return tray().latest().has_value(); }));
    ChildProcess trayer("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request"},
                        {.environment = {}, .output = openbox->desktop().folder() / "trayer-reader.txt"});
    std::optional<QRect> at;
    ASSERT_TRUE(servedUntil([&] { return (at = settledIcon()).has_value(); }, 20s)) << openbox->desktop().logs();
    ASSERT_TRUE(clickOpens(*at));

    const AppState& state = *shell->state();
    const auto text = [&](const char* key) { return state.ui().t()(key); };
    const std::vector<std::string> names{text("ws.menuQuick"),
                                         text("ws.menuGrammar"),
                                         text("ws.page.dictation"),
                                         text("ws.page.interpreter"),
                                         UsageTexts::summary(state.ui(), fixed),
                                         text("ws.menuOpen"),
                                         text("ws.menuSettings"),
                                         text("tray.quit")};
    const auto read = readMenu([](const ReadMenu& menu) { return !menu.items.empty(); });
    ASSERT_TRUE(read) << "no showing popup menu in the app's tree";
    EXPECT_EQ(read->menu.name, text("tray.tooltip"));
    std::vector<std::string> itemNames;
    for (const auto& item : read->items) itemNames.push_back(item.name);
    EXPECT_EQ(itemNames, names);
    EXPECT_EQ(read->items.front().description, "Ctrl+Alt+Y");
    EXPECT_EQ(read->focused(), names.front()) << "the first row has the keyboard as the menu opens";

    // Down to the next row; Up past the first row to the last; Return on "open" opens the main window.
    x.type(XK_Down);
    EXPECT_TRUE(readMenu([&](const ReadMenu& menu) { return menu.focused() == names[1]; }));
    for (const std::size_t row : {std::size_t(0), names.size() - 1, names.size() - 2, names.size() - 3}) {
        x.type(XK_Up);
        ASSERT_TRUE(servedUntil([&] {
            const QWidget* focused = QApplication::focusWidget();
            return focused && focused->accessibleName().toStdString() == names[row];
        })) << names[row];
    }
    EXPECT_TRUE(readMenu([&](const ReadMenu& menu) { return menu.focused() == text("ws.menuOpen"); }));
    x.type(XK_Return);
    EXPECT_TRUE(servedUntil([&] { return !panel().isShown(); }));
    EXPECT_TRUE(servedUntil([&] { return shell->mainWindow()->window()->isVisible(); }));
}

// The panel's settings row opens the settings in the main window: the window shows, framed by the window manager,
// on the settings area of the first section.
TEST_F(TrayPanelOnDesktop, TheSettingsRowShowsTheMainWindowOnTheSettings) {
    ChildProcess trayer("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request"},
                        {.environment = {}, .output = openbox->desktop().folder() / "trayer-settings.txt"});
    std::optional<QRect> at;
    ASSERT_TRUE(servedUntil([&] { return (at = settledIcon()).has_value(); }, 20s)) << openbox->desktop().logs();
    ASSERT_TRUE(clickOpens(*at));
    ASSERT_TRUE(row("tray.settings"));
    x.click(onScreen(row("tray.settings")).center());
    EXPECT_TRUE(servedUntil([&] { return !panel().isShown(); }));
    QWidget* window = shell->mainWindow()->window();
    ASSERT_TRUE(servedUntil([&] { return window && window->isVisible() && !window->visibleRegion().isEmpty(); }));
    EXPECT_EQ(shell->state()->workspace().settings(), SettingsSection::translate);
    const auto* view = window->findChild<MainView*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(servedUntil([&] { return qobject_cast<SettingsPage*>(view->content()) != nullptr; }));
    auto* page = qobject_cast<SettingsPage*>(view->content());
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->title(), shell->state()->ui().t()("ws.set.translate"));
    // The area reads the permissions as it opens; the answers land on the main thread before the app ends.
    EXPECT_TRUE(servedUntil([&] { return page->permissions().loaded() && !page->permissions().checking(); }));
}

}  // namespace
}  // namespace tolvex::test
