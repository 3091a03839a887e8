// The quick panel over mousepad, a GTK editor: the installed program on a desktop with a window manager (openbox)
// and a tray (trayer), the hotkeys pressed and the text selected with the mouse through XTest, and the account's
// cloud model a chat service on 127.0.0.1. The program's windows are looked at as any X client sees them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OtherApps/DesktopReader.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Platform/X11Desktop.hpp"
#include "support/AccessibleTree.hpp"
#include "support/ChildProcess.hpp"
#include "support/DisplayClient.hpp"
#include "support/FakeChatServer.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/TextApp.hpp"
#include "support/XWindowTree.hpp"
#include "support/qt/OpenboxTestMain.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string lineTranslation = "Good morning, how are you today";
const std::string line = "Guten Morgen, wie geht es Ihnen heute? Mir geht es gut, danke der Nachfrage.";
const std::vector<unsigned long> translate{XK_Control_L, XK_Alt_L, XK_y};
const std::vector<unsigned long> grammar{XK_Control_L, XK_Alt_L, XK_g};

// A window as the X server has it while viewable: where it is and how large.
struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Placed&) const = default;
};

std::optional<Placed> placed(Display* display, unsigned long window) {
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        !XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child))
        return std::nullopt;
    return Placed{x, y, attributes.width, attributes.height};
}

// The viewable windows of the class anywhere on the screen.
void viewableOfClass(Display* display, Window window, const std::string& name, std::vector<unsigned long>& found) {
    if (windowClass(display, window) == name && placed(display, window)) found.push_back(window);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) viewableOfClass(display, children[i], name, found);
    if (children) XFree(children);
}

// Whether the window is the ancestor or lies inside it, as a focus window inside a toolkit's top-level one does.
bool within(Display* display, unsigned long window, unsigned long ancestor) {
    while (window != ancestor && window != None && window != PointerRoot) {
        Window root, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root) return false;
        window = parent;
    }
    return window == ancestor;
}

// The text of the editor's document, as a screen reader reads it.
std::string editorText(pid_t editor) {
    using platform::AtspiElement;
    return DesktopReader::shared()
        .read<std::string>(500ms, 5s,
                           [editor](platform::Workspace& workspace) -> std::optional<std::string> {
                               const auto application = workspace.application(editor);
                               if (!application) return std::nullopt;
                               std::function<std::optional<std::string>(const AtspiElement&, int)> find =
                                   [&](const AtspiElement& element, int depth) -> std::optional<std::string> {
                                   if (element.role() == ATSPI_ROLE_TEXT) return element.text(0, -1);
                                   for (int k = 0; depth > 0 && k < element.childCount(); ++k)
                                       if (auto found = find(element.child(k), depth - 1)) return found;
                                   return std::nullopt;
                               };
                               return find(application->element, 12);
                           })
        .value_or("");
}

// A shortcut as a person presses it: the keys down in order and held a moment, the modifiers let go just before the
// last key.
void pressLikeAPerson(Display* display, const std::vector<unsigned long>& keysyms) {
    const auto code = [display](unsigned long keysym) { return XKeysymToKeycode(display, keysym); };
    for (const unsigned long key : keysyms) XTestFakeKeyEvent(display, code(key), True, 0);
    XSync(display, False);
    std::this_thread::sleep_for(200ms);
    for (std::size_t i = keysyms.size() - 1; i-- > 0;) XTestFakeKeyEvent(display, code(keysyms[i]), False, 0);
    XSync(display, False);
    std::this_thread::sleep_for(100ms);
    XTestFakeKeyEvent(display, code(keysyms.back()), False, 0);
    XSync(display, False);
}

// This process adopts the program's orphans, as a session manager does, and reaps them at the end. The program runs
// with the cloud's answer and its hotkeys.
class QuickPanelOverMousepad : public testing::Test {
protected:
    QuickPanelOverMousepad() {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        platform::AccessibilityBus::setEnabled(true);
        cloud.respond([](const json&) { return FakeChatServer::Answer::text({lineTranslation}); });
        std::filesystem::create_directories(support);
        std::ofstream(support / "config.json") << R"({"welcomeDone": true, "targetLanguage": "en",
            "hotkey": "Ctrl+Alt+Y", "grammarHotkey": "Ctrl+Alt+G"})";
        display = XOpenDisplay(desktop.display().c_str());
    }
    ~QuickPanelOverMousepad() override {
        if (app) {
            kill(app->pid(), SIGTERM);
            EXPECT_EQ(app->wait(), 0) << appLog();
        }
        XCloseDisplay(display);
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    ChildProcess::Options options(const std::string& output) const {
        return {.environment = {{"TOLVEX_DEBUG", "1"},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"TOLVEX_ACCOUNT", "tester@example.org"},
                                {"TOLVEX_SERVICE_URL", cloud.rootUrl()}},
                .output = desktop.folder() / output};
    }
    void startProgram() {
        app = std::make_unique<ChildProcess>(installed.program(), std::vector<std::string>{}, options("app.txt"));
    }
    std::string appLog() const { return readFile(desktop.folder() / "app.txt"); }
    std::string debugLog() const { return readFile(desktop.stateHome() / "Tolvex" / "debug.log"); }

    bool asked(const std::string& text) const {
        for (const json& body : cloud.chatBodies())
            if (body.dump().find(text) != std::string::npos) return true;
        return false;
    }
    bool answered(std::chrono::milliseconds limit) const {
        return waitFor([&] { return accessibleFrame(app->pid(), lineTranslation).has_value(); }, limit);
    }
    // Presses the keys until the panel shows the answer: the program binds its hotkeys once it is up.
    bool pressUntilAnswered(const std::vector<unsigned long>& keys) const {
        return waitFor(
            [&] {
                client.pressKeys(keys);
                return answered(3s);
            },
            60s);
    }
    // The program's hotkeys work: a translation in a field of another application, its panel closed again.
    void hotkeysBound() {
        TextApp field(desktop, {"--field", "line", "--text", "Hallo Welt", "--select", "0", "5"});
        ASSERT_TRUE(pressUntilAnswered(translate)) << appLog();
        client.pressKeys({XK_Escape});
        ASSERT_TRUE(waitFor([&] { return !accessibleFrame(app->pid(), lineTranslation); }, 10s));
    }

    // Mousepad started fresh with lines of the text, its window in front.
    std::unique_ptr<ChildProcess> startEditor(int lines, const std::string& text = line) {
        const auto file = desktop.folder() / "note.txt";
        std::ofstream out(file);
        for (int i = 0; i < lines; ++i) out << text << "\n";
        out.close();
        auto editor = std::make_unique<ChildProcess>(
            "mousepad", std::vector<std::string>{"--disable-server", file.string()},
            ChildProcess::Options{.environment = {}, .output = desktop.folder() / "mousepad.txt"});
        platform::X11Desktop x11;
        EXPECT_TRUE(waitFor([&] { return x11.frontPid() == editor->pid(); }, 20s))
            << readFile(desktop.folder() / "mousepad.txt");
        return editor;
    }
    // A drag over a few lines in the middle of the editor's text, which fills its window, as a user selects with the
    // mouse.
    void dragOverText() {
        platform::X11Desktop x11;
        const auto window = x11.frontWindow();
        ASSERT_TRUE(window);
        const auto at = placed(display, *window);
        ASSERT_TRUE(at);
        x.press(QPoint(at->x + 80, at->y + at->height / 2 - 40));
        x.moveTo(QPoint(at->x + 200, at->y + at->height / 2));
        x.moveTo(QPoint(at->x + 300, at->y + at->height / 2 + 30));
        x.release();
    }

    std::vector<unsigned long> programWindows() const {
        std::vector<unsigned long> found;
        viewableOfClass(display, DefaultRootWindow(display), "Tolvex", found);
        return found;
    }
    // The program's icon inside the tray.
    std::optional<Placed> icon() const {
        const auto window = nestedIn(display, DefaultRootWindow(display), "Tolvex", "trayer");
        return window ? placed(display, *window) : std::nullopt;
    }

    DesktopFixture& desktop = openbox->desktop();
    FakeChatServer cloud{"/model/v1"};
    const InstalledApp installed{desktop.folder(), 1};
    const std::filesystem::path support = desktop.folder() / "data" / "Tolvex";
    const DisplayClient client{desktop.display()};
    XView x;
    Display* display = nullptr;
    std::unique_ptr<ChildProcess> app;
};

// With the main window open, Replace puts the translation into the editor and leaves the program's windows as they
// were: the main window where it stood, the editor in front, the tray icon its size, and a click on the icon opens
// the tray's panel.
TEST_F(QuickPanelOverMousepad, ReplaceLeavesTheMainWindowWhereItWasAndTheTrayIconWhole) {
    ChildProcess trayer("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request"},
                        {.environment = {}, .output = desktop.folder() / "trayer.txt"});
    startProgram();
    // A new tray grows and moves as it embeds its icons: the icon once it stays put.
    std::optional<Placed> iconBefore;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto first = icon();
            if (!first || first->width <= 1) return false;
            std::this_thread::sleep_for(300ms);
            return (iconBefore = icon()) == first;
        },
        30s))
        << appLog() << readFile(desktop.folder() / "trayer.txt");
    // A second start opens the main window.
    ChildProcess(installed.program(), {}, options("second.txt")).wait();
    std::vector<unsigned long> windows;
    ASSERT_TRUE(waitFor([&] { return (windows = programWindows()).size() == 2; }, 20s)) << appLog();
    std::erase_if(windows, [&](unsigned long window) { return placed(display, window) == iconBefore; });
    ASSERT_EQ(windows.size(), 1u);
    const unsigned long main = windows.front();
    // The window manager places a new window and the app may still size it: its place once it stays put.
    std::optional<Placed> mainBefore;
    ASSERT_TRUE(waitFor(
        [&] {
            const auto first = placed(display, main);
            std::this_thread::sleep_for(300ms);
            return (mainBefore = placed(display, main)) == first;
        },
        20s));

    const auto editor = startEditor(40);
    dragOverText();
    ASSERT_TRUE(pressUntilAnswered(translate)) << appLog();
    const auto replace = accessibleFrame(app->pid(), "Replace");
    ASSERT_TRUE(replace);
    client.clickMiddleOf(*replace);
    EXPECT_TRUE(waitFor([&] { return editorText(editor->pid()).find(lineTranslation) != std::string::npos; }, 30s))
        << debugLog();
    platform::X11Desktop x11;
    EXPECT_EQ(x11.frontPid(), editor->pid())
        << "the editor keeps the focus; the program is " << app->pid() << debugLog();

    EXPECT_TRUE(waitFor([&] { return placed(display, main) == mainBefore; }, 10s))
        << "the main window is back where it was";
    EXPECT_EQ(icon(), iconBefore);
    ASSERT_TRUE(iconBefore);
    const auto shown = programWindows().size();
    client.click(iconBefore->x + iconBefore->width / 2, iconBefore->y + iconBefore->height / 2);
    EXPECT_TRUE(waitFor([&] { return programWindows().size() > shown; }, 10s)) << "a click on the icon opens the panel";
}

// With the main window open behind the editor, Replace leaves the editor above it and the keyboard in it: what the
// user types next lands in the text they see, not in a window hidden under ours.
TEST_F(QuickPanelOverMousepad, ReplaceLeavesTheEditorAboveTheMainWindowWithTheKeyboard) {
    startProgram();
    hotkeysBound();
    // A second start opens the main window.
    ChildProcess(installed.program(), {}, options("second.txt")).wait();
    std::optional<unsigned long> main;
    ASSERT_TRUE(waitFor(
        [&] {
            for (unsigned long window : programWindows())
                if (x.stackingIndex(window) >= 0) main = window;
            return main.has_value();
        },
        20s))
        << appLog();
    const auto editor = startEditor(40);
    platform::X11Desktop x11;
    const auto target = x11.frontWindow();
    ASSERT_TRUE(target);
    ASSERT_GT(x.stackingIndex(*target), x.stackingIndex(*main));
    dragOverText();
    ASSERT_TRUE(pressUntilAnswered(translate)) << appLog();
    const auto replace = accessibleFrame(app->pid(), "Replace");
    ASSERT_TRUE(replace);
    client.clickMiddleOf(*replace);
    ASSERT_TRUE(waitFor([&] { return editorText(editor->pid()).find(lineTranslation) != std::string::npos; }, 30s))
        << debugLog();
    // Ours come back after the paste; the window manager may restack them a moment later.
    ASSERT_TRUE(waitFor([&] { return placed(display, *main).has_value(); }, 10s)) << "the main window comes back";
    std::this_thread::sleep_for(1s);

    EXPECT_GT(x.stackingIndex(*target), x.stackingIndex(*main))
        << "stacking, bottom first: "
        << testing::PrintToString(x.items(x.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) << ", the editor "
        << *target << ", the main window " << *main;
    EXPECT_EQ(x.items(x.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW), std::vector<unsigned long>{*target});
    EXPECT_EQ(x11.frontPid(), editor->pid());
    EXPECT_TRUE(within(display, x.inputFocus(), *target)) << "the keyboard is in the editor";
}

// The first quick action after the editor starts reads it: the translation takes the text dragged over, the
// correction with nothing selected the whole text.
TEST_F(QuickPanelOverMousepad, TheFirstQuickActionAfterTheEditorStartsReadsIt) {
    startProgram();
    hotkeysBound();
    const std::string letter = "Ich habe gestern einen Brief an meine Schwester geschrieben.";
    struct Case {
        std::vector<unsigned long> keys;
        bool drag;
        std::string text;
        std::string sent;
    };
    for (const auto& [keys, drag, text, sent] : std::vector<Case>{
             {translate, true, line, "geht es"},
             {grammar, false, letter, letter + "\\n" + letter},
         }) {
        SCOPED_TRACE(sent);
        const auto editor = startEditor(drag ? 40 : 2, text);
        if (drag) dragOverText();
        client.pressKeys(keys);
        EXPECT_TRUE(waitFor([&] { return asked(sent); }, 20s)) << debugLog();
        client.pressKeys({XK_Escape});
        editor->stop();
    }
}

// An editor that was running before the program started, its lines selected from the keyboard: the first press of
// the hotkey that reaches the program translates them. The hotkey's key grab takes the keyboard focus from the editor
// while its key is down, and a program that started after the editor has seen none of its focus changes.
TEST_F(QuickPanelOverMousepad, TheFirstQuickActionReadsAnEditorThatRanBeforeTheProgram) {
    const auto editor = startEditor(40);
    client.pressKeys({XK_Control_L, XK_Home});
    for (int i = 0; i < 2; ++i) client.pressKeys({XK_Shift_L, XK_Down});
    ASSERT_TRUE(waitFor(
        [&] { return client.clipboardText("PRIMARY").value_or("").find("geht es") != std::string::npos; }, 10s));
    // Past the time in which the program still waits for a new application to join the accessibility bus.
    std::this_thread::sleep_for(31s);
    startProgram();
    // A press before the program binds its hotkey goes to the editor, which ignores it: the first press the program
    // takes opens its panel.
    ASSERT_TRUE(waitFor(
        [&] {
            pressLikeAPerson(display, translate);
            return waitFor([&] { return !programWindows().empty(); }, 3s);
        },
        60s))
        << appLog();
    EXPECT_TRUE(waitFor([&] { return asked("geht es"); }, 20s)) << debugLog();
}

}  // namespace
}  // namespace tolvex::test
