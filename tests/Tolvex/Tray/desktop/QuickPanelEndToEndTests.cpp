// The quick panel end to end: the installed program on a desktop with a window manager (openbox), the user's text
// in another application's field, the hotkeys pressed through XTest, and the account's cloud model a chat service on
// 127.0.0.1. What the panel shows is read as a screen reader reads it; what the field holds, from the application.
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
#include <vector>

#include "Platform/AccessibilityBus.hpp"
#include "Platform/X11Desktop.hpp"
#include "Text/Utf16.hpp"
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
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

const std::string answer = "I wish you a nice day";

// This process adopts the program's orphans, as a session manager does, and reaps them at the end.
class QuickPanelEndToEnd : public testing::Test {
protected:
    QuickPanelEndToEnd() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~QuickPanelEndToEnd() override {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    // The installed program with these settings, signed in to the account whose service is `cloud`; what it prints
    // goes to app.txt.
    std::unique_ptr<ChildProcess> launch(const InstalledApp& installed, const FakeChatServer& cloud,
                                         const std::string& config) const {
        std::filesystem::create_directories(support);
        std::ofstream(support / "config.json") << config;
        ChildProcess::Options options{.environment = {{"TOLVEX_DEBUG", "1"},
                                                      {"QT_QPA_PLATFORM", "xcb"},
                                                      {"TOLVEX_ACCOUNT", "tester@example.org"},
                                                      {"TOLVEX_SERVICE_URL", cloud.rootUrl()}},
                                      .output = desktop.folder() / "app.txt"};
        return std::make_unique<ChildProcess>(installed.program(), std::vector<std::string>{}, options);
    }
    std::string output() const { return readFile(desktop.folder() / "app.txt"); }

    DesktopFixture& desktop = openbox->desktop();
    const std::filesystem::path support = desktop.folder() / "data" / "Tolvex";
};

// Presses `keys` until the panel shows the answer: the program binds its hotkeys once it is up.
bool pressUntilAnswered(const DisplayClient& client, const std::vector<unsigned long>& keys, pid_t app) {
    return waitFor(
        [&] {
            client.pressKeys(keys);
            return waitFor([&] { return accessibleFrame(app, answer).has_value(); }, 3s);
        },
        60s);
}

bool asked(const FakeChatServer& cloud, const std::string& text) {
    for (const json& body : cloud.chatBodies())
        if (body.dump().find(text) != std::string::npos) return true;
    return false;
}

TEST_F(QuickPanelEndToEnd, TheHotkeyTranslatesTheSelectionAndReplacePutsTheTranslationInItsPlace) {
    platform::AccessibilityBus::setEnabled(true);
    FakeChatServer cloud("/model/v1");
    cloud.respond([](const json&) { return FakeChatServer::Answer::text({answer}); });
    const InstalledApp installed(desktop.folder(), 1);
    const auto history = [&] {
        const auto file = support / "history.json";
        return std::filesystem::exists(file) ? json::parse(readFile(file)) : json::array();
    };

    const std::string usersClip = "user's clip 👋";
    TextApp owner(desktop, {"--background", "--clipboard", "text/plain", usersClip});
    const std::string line = "Er sagt: Ich wünsche Ihnen einen schönen Tag";
    const std::string selected = "Ich wünsche Ihnen einen schönen Tag";
    TextApp field(desktop,
                  {"--field", "line", "--text", line, "--select", "9", std::to_string(text::utf16Length(selected))});
    const auto launched = launch(installed, cloud, R"({"welcomeDone": true, "targetLanguage": "en",
        "historyOtherApps": true, "hotkey": "Ctrl+Alt+Y", "grammarHotkey": "Ctrl+Alt+G"})");
    ChildProcess& app = *launched;
    const DisplayClient client(desktop.display());
    const std::vector<unsigned long> translate{XK_Control_L, XK_Alt_L, XK_y};

    ASSERT_TRUE(pressUntilAnswered(client, translate, app.pid())) << output();
    EXPECT_TRUE(asked(cloud, selected));
    EXPECT_FALSE(asked(cloud, "Er sagt")) << "only the selection is sent";
    client.pressKeys({XK_Escape});
    EXPECT_TRUE(waitFor([&] { return !accessibleFrame(app.pid(), answer); }, 10s)) << "Escape closes the panel";

    ASSERT_TRUE(pressUntilAnswered(client, translate, app.pid()));
    const auto replace = accessibleFrame(app.pid(), "Replace");
    ASSERT_TRUE(replace);
    client.clickMiddleOf(*replace);
    EXPECT_TRUE(field.waitForText("line", "Er sagt: " + answer, 30s)) << field.log();
    EXPECT_TRUE(waitFor([&] { return client.clipboardText() == usersClip; }, 10s))
        << client.clipboardText().value_or("(no text)");
    ASSERT_TRUE(waitFor([&] { return history().size() >= 1; }, 10s));
    for (const json& entry : history()) EXPECT_EQ(entry.value("place", ""), "quick") << entry.dump();

    // The grammar hotkey with nothing selected corrects the whole field; its answer is shown marked against the field's
    // text, so the panel is known by its request and its Replace, which is enabled once the correction has ended.
    const std::vector<unsigned long> grammar{XK_Control_L, XK_Alt_L, XK_g};
    const std::string whole = "Er sagt: " + answer;
    ASSERT_TRUE(waitFor(
        [&] {
            client.pressKeys(grammar);
            return waitFor([&] { return asked(cloud, whole); }, 3s);
        },
        30s));
    EXPECT_TRUE(waitFor(
        [&] {
            const auto replaceAll = accessibleFrame(app.pid(), "Replace");
            if (replaceAll) client.clickMiddleOf(*replaceAll);
            return field.waitForText("line", answer, 3s);
        },
        30s))
        << field.log();

    kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(), 0) << output();
}

// xterm binds no copy key: what is selected there is in PRIMARY already. PRIMARY stays with the last window that
// selected, though: the translate and check hotkeys in xterm take it only while xterm made it, and another
// application's selection never reaches the cloud.
TEST_F(QuickPanelEndToEnd, HotkeysInXtermTakeOnlyXtermsOwnSelection) {
    platform::AccessibilityBus::setEnabled(true);
    FakeChatServer cloud("/model/v1");
    cloud.respond([](const json&) { return FakeChatServer::Answer::text({answer}); });
    const InstalledApp installed(desktop.folder(), 1);
    const DisplayClient client(desktop.display());
    platform::X11Desktop x11;
    const auto inFront = [&](const ChildProcess& program) {
        return waitFor([&] { return x11.activate(program.pid()) && x11.frontPid() == program.pid(); });
    };

    const auto file = desktop.folder() / "selected.txt";
    std::ofstream(file) << "mousepad words";
    ChildProcess mousepad("mousepad", {"--disable-server", file.string()});
    ASSERT_TRUE(inFront(mousepad));
    // Ctrl+A selects the file's text, which GTK puts in PRIMARY, once the editor has it.
    ASSERT_TRUE(waitFor([&] {
        client.pressKeys({XK_Control_L, XK_a});
        return waitFor([&] { return client.clipboardText("PRIMARY") == "mousepad words"; }, 1s);
    }));
    ChildProcess xterm("xterm", {"-e", "sh", "-c", "printf 'xtermword more'; exec cat > /dev/null"});
    ASSERT_TRUE(inFront(xterm));

    const auto launched = launch(installed, cloud, R"({"welcomeDone": true, "targetLanguage": "en",
        "hotkey": "Ctrl+Alt+Y", "inlineCheckHotkey": "Ctrl+Alt+P"})");
    const pid_t app = launched->pid();
    const std::vector<unsigned long> translate{XK_Control_L, XK_Alt_L, XK_y};
    const std::vector<unsigned long> check{XK_Control_L, XK_Alt_L, XK_p};
    // The panel opens on no text: it asks nothing.
    ASSERT_TRUE(waitFor(
        [&] {
            client.pressKeys(translate);
            return waitFor([&] { return accessibleFrame(app, "Replace").has_value(); }, 3s);
        },
        60s))
        << output();
    client.pressKeys({XK_Escape});
    ASSERT_TRUE(waitFor([&] { return !accessibleFrame(app, "Replace"); }, 10s));
    ASSERT_TRUE(inFront(xterm));
    ASSERT_TRUE(waitFor(
        [&] {
            client.pressKeys(check);
            return waitFor([&] { return accessibleFrame(app, "No text to check").has_value(); }, 3s);
        },
        60s))
        << output();

    // A double click selects the first word the shell printed: now the selection is xterm's.
    const auto window = x11.frontWindow();
    ASSERT_TRUE(window);
    const XView view;
    const QPoint word = view.origin(*window) + QPoint(12, 8);
    ASSERT_TRUE(waitFor([&] {
        for (int click = 0; click < 2; ++click) view.click(word);
        return waitFor([&] { return client.clipboardText("PRIMARY") == "xtermword"; }, 1s);
    }));
    ASSERT_TRUE(pressUntilAnswered(client, translate, app)) << output();
    EXPECT_TRUE(asked(cloud, "xtermword"));
    client.pressKeys({XK_Escape});
    ASSERT_TRUE(waitFor([&] { return !accessibleFrame(app, answer); }, 10s));
    ASSERT_TRUE(inFront(xterm));
    const auto translated = cloud.chatBodies().size();
    ASSERT_TRUE(waitFor(
        [&] {
            client.pressKeys(check);
            return waitFor([&] { return cloud.chatBodies().size() > translated; }, 3s);
        },
        60s))
        << output();
    EXPECT_TRUE(cloud.chatBodies().back().dump().find("xtermword") != std::string::npos)
        << cloud.chatBodies().back().dump();
    EXPECT_FALSE(asked(cloud, "mousepad words"));

    kill(app, SIGTERM);
    EXPECT_EQ(launched->wait(), 0) << output();
}

}  // namespace
}  // namespace tolvex::test
