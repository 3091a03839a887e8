// The quick panel's Replace in a terminal: xterm running dash, which has no bracketed paste, so every line break
// that reaches it runs the line typed so far. The installed program on a desktop with a window manager (openbox),
// the line selected with a triple click through XTest, and the account's cloud model a chat service on 127.0.0.1.
// Whether the shell ran a line is seen from the files the line creates.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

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
#include "support/qt/OpenboxTestMain.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A translation of two lines: in a terminal its line break must not run the line either.
const std::string terminalAnswer = "good day\nto you";

class QuickPanelTerminal : public testing::Test {
protected:
    QuickPanelTerminal() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~QuickPanelTerminal() override {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    std::unique_ptr<ChildProcess> launch(const InstalledApp& installed, const FakeChatServer& cloud) const {
        std::filesystem::create_directories(support);
        std::ofstream(support / "config.json") << R"({"welcomeDone": true, "targetLanguage": "en",
            "hotkey": "Ctrl+Alt+Y"})";
        ChildProcess::Options options{.environment = {{"TOLVEX_DEBUG", "1"},
                                                      {"QT_QPA_PLATFORM", "xcb"},
                                                      {"TOLVEX_ACCOUNT", "tester@example.org"},
                                                      {"TOLVEX_SERVICE_URL", cloud.rootUrl()}},
                                      .output = desktop.folder() / "app.txt"};
        return std::make_unique<ChildProcess>(installed.program(), std::vector<std::string>{}, options);
    }
    std::string output() const { return readFile(desktop.folder() / "app.txt"); }
    std::string debugLog() const { return readFile(desktop.stateHome() / "Tolvex" / "debug.log"); }

    DesktopFixture& desktop = openbox->desktop();
    const std::filesystem::path support = desktop.folder() / "data" / "Tolvex";
};

// Whether another client holds the passive grab of Ctrl+Alt+`key`: the server refuses a second one.
bool comboGrabbedElsewhere(const std::string& display, unsigned long key) {
    Display* x11 = XOpenDisplay(display.c_str());
    if (!x11) return false;
    static bool refused = false;
    refused = false;
    const auto before = XSetErrorHandler([](Display*, XErrorEvent* error) {
        if (error->error_code == BadAccess) refused = true;
        return 0;
    });
    const auto code = XKeysymToKeycode(x11, key);
    XGrabKey(x11, code, ControlMask | Mod1Mask, DefaultRootWindow(x11), False, GrabModeAsync, GrabModeAsync);
    XSync(x11, False);
    if (!refused) XUngrabKey(x11, code, ControlMask | Mod1Mask, DefaultRootWindow(x11));
    XSync(x11, False);
    XSetErrorHandler(before);
    XCloseDisplay(x11);
    return refused;
}

// Types lower-case letters and spaces as keys.
void typeLetters(const XView& view, const std::string& letters) {
    for (const char letter : letters) view.type(letter == ' ' ? XK_space : XK_a + (letter - 'a'));
}

TEST_F(QuickPanelTerminal, ReplaceOfATripleClickedLineRunsNothingAndLeavesTheTranslationOnThePrompt) {
    platform::AccessibilityBus::setEnabled(true);
    FakeChatServer cloud("/model/v1");
    cloud.respond([](const json&) { return FakeChatServer::Answer::text({terminalAnswer}); });
    const InstalledApp installed(desktop.folder(), 1);
    const DisplayClient client(desktop.display());
    platform::X11Desktop x11;
    const auto inFront = [&](const ChildProcess& program) {
        return waitFor([&] { return x11.activate(program.pid()) && x11.frontPid() == program.pid(); });
    };

    // The shell works in a folder of its own: each word of a line it runs becomes a file there.
    const auto work = desktop.folder() / "shell";
    std::filesystem::create_directories(work);
    ChildProcess xterm("xterm", {"-e", "sh", "-c", "cd '" + work.string() + "' && PS1='$ ' exec dash -i"});
    ASSERT_TRUE(inFront(xterm));
    const auto window = x11.frontWindow();
    ASSERT_TRUE(window);
    const XView view;

    // The line stands on the prompt, not run; a triple click selects it whole, its line break with it.
    const std::string line = "touch ran guten tag";
    typeLetters(view, line);
    const QPoint onTheLine = view.origin(*window) + QPoint(12, 8);
    ASSERT_TRUE(waitFor([&] {
        for (int click = 0; click < 3; ++click) view.click(onTheLine);
        const auto selected = client.clipboardText("PRIMARY");
        return selected && selected->find(line) != std::string::npos && selected->back() == '\n';
    })) << client.clipboardText("PRIMARY").value_or("(no text)");

    // The clipboard holds the same line, line break and all: a read of the selection that comes back empty on a busy
    // machine falls back to it, and Replace meets the same edges either way.
    TextApp clip(desktop, {"--background", "--clipboard", "text/plain", line + "\n"});

    const auto launched = launch(installed, cloud);
    const pid_t app = launched->pid();
    const std::vector<unsigned long> translate{XK_Control_L, XK_Alt_L, XK_y};
    // A press before the program holds its hotkey would reach the shell and change the selected line. The probe
    // grabs the combination itself, so it waits until the program has bound its hotkeys: a probe's grab at the
    // moment the program grabs would make the program's refused.
    ASSERT_TRUE(waitFor([&] { return debugLog().find("[hotkeys] ") != std::string::npos; }, 60s)) << output();
    ASSERT_TRUE(comboGrabbedElsewhere(desktop.display(), XK_y)) << debugLog();
    // The program's window may come up in front meanwhile: each press goes to the terminal again.
    ASSERT_TRUE(waitFor(
        [&] {
            if (!inFront(xterm)) return false;
            client.pressKeys(translate);
            return waitFor([&] { return accessibleFrame(app, terminalAnswer).has_value(); }, 3s);
        },
        60s))
        << output() << debugLog();
    // The panel tells that the translation's line break goes in as a space.
    EXPECT_TRUE(accessibleFrame(app, "Line breaks go in as spaces"));
    const auto replace = accessibleFrame(app, "Replace");
    ASSERT_TRUE(replace);
    client.clickMiddleOf(*replace);
    ASSERT_TRUE(waitFor([&] { return debugLog().find("taken by process") != std::string::npos; }, 20s)) << debugLog();

    // The shell ran nothing: the line waits on the prompt with the translation after it, on one line.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(std::filesystem::exists(work / "ran")) << "the paste ran the line";
    ASSERT_TRUE(inFront(xterm));
    view.type(XK_Return);
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(work / "you"); }, 10s))
        << "the translation stood on the prompt, its second line after a space";
    EXPECT_TRUE(std::filesystem::exists(work / "ran"));
    EXPECT_TRUE(std::filesystem::exists(work / "day"));

    kill(app, SIGTERM);
    EXPECT_EQ(launched->wait(), 0) << output();
}

}  // namespace
}  // namespace tolvex::test
