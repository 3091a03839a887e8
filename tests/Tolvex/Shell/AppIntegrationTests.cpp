#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "OtherApps/DesktopReader.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Platform/ProcessTable.hpp"
#include "Platform/Workspace.hpp"
#include "support/AccessibleTree.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/DisplayClient.hpp"
#include "support/EndedAsByTheSession.hpp"
#include "support/FakeChatServer.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/RangeFileServer.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/SessionFiles.hpp"
#include "support/SpokenAudio.hpp"
#include "support/TestPaths.hpp"
#include "support/TextApp.hpp"
#include "support/XWindowTree.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using test::accessiblyShows;

std::vector<pid_t> family(pid_t pid) {
    std::vector<pid_t> all;
    for (const pid_t child : platform::ProcessTable::children(pid)) {
        all.push_back(child);
        for (const pid_t below : family(child)) all.push_back(below);
    }
    return all;
}

const std::string onClipboard = "The text could not be pasted. It is on the clipboard: paste it with Ctrl+V.";

// The program on a private desktop with a tray, with the debug log on; this process adopts orphans, as a session
// manager does.
class AppOnDesktop : public testing::Test {
protected:
    AppOnDesktop() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AppOnDesktop() override {
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    int start(const std::vector<std::string>& arguments) {
        test::ChildProcess second(test::InstalledApp::built(), arguments, options("second.txt"));
        return second.wait();
    }
    test::ChildProcess::Options options(const std::string& output) {
        // The test process runs Qt offscreen; the program runs as on a desktop.
        return {.environment = {{"TOLVEX_DEBUG", "1"}, {"QT_QPA_PLATFORM", "xcb"}},
                .output = desktop.folder() / output};
    }
    std::string debugLog() const { return test::readFile(desktop.stateHome() / "Tolvex" / "debug.log"); }
    // The dictation runs the app's debug log says it started.
    int dictationsStarted() const {
        const std::string log = debugLog();
        int runs = 0;
        for (auto at = log.find(" started into "); at != std::string::npos; at = log.find(" started into ", at + 1))
            ++runs;
        return runs;
    }
    // A press is dropped before the app has bound its hotkeys, while a run is starting and while one is being
    // recognised: presses the dictation hotkey until the app has started its n-th run, reading its log before each
    // press so that no press lands on the started run and stops it.
    bool startDictation(int n, const test::DisplayClient& client) const {
        return test::waitFor(
            [&] {
                if (dictationsStarted() >= n) return true;
                client.pressKeys({XK_Control_L, XK_Shift_L, XK_k});
                return test::waitFor([&] { return dictationsStarted() >= n; }, 2s);
            },
            60s);
    }

    test::DesktopFixture desktop;
};

TEST_F(AppOnDesktop, RunsInTheTrayTakesItsLinksReapsLeftoversAndEndsCleanly) {
    // A server an earlier run left behind: its names point into the models folder, and it carries the marker.
    const auto models = desktop.folder() / "data" / "Tolvex" / "models";
    const auto leftoverPid = desktop.folder() / "leftover.pid";
    test::ChildProcess("sh", {"-c", "TOLVEX_LOCAL_SERVER=1 sh -c 'sleep 1000' llama-server -m " + models.string() +
                                        "/llm/x.gguf & echo $! > " + leftoverPid.string()})
        .wait();
    const auto leftover = test::readPid(leftoverPid);
    ASSERT_TRUE(leftover);

    test::ChildProcess trayer("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request"},
                              {.environment = {}, .output = desktop.folder() / "trayer.txt"});
    test::ChildProcess app(test::InstalledApp::built(), {}, options("app.txt"));
    const auto socket = desktop.folder() / "runtime" / "tolvex.socket";
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(socket); }, 60s))
        << test::readFile(desktop.folder() / "app.txt");

    Display* display = XOpenDisplay(desktop.display().c_str());
    ASSERT_NE(display, nullptr);
    const auto inTray = [&] {
        return test::nestedIn(display, DefaultRootWindow(display), "Tolvex", "trayer").has_value();
    };
    EXPECT_TRUE(test::waitFor(inTray, 10s))
        << test::readFile(desktop.folder() / "app.txt") << test::readFile(desktop.folder() / "trayer.txt");
    XCloseDisplay(display);
    // At rest nothing has encoded or decoded audio: FFmpeg and the many libraries it needs are not loaded.
    EXPECT_EQ(test::readFile("/proc/" + std::to_string(app.pid()) + "/maps").find("libavcodec"), std::string::npos);
    EXPECT_TRUE(test::waitFor([&] {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        return test::processGone(*leftover);
    }));

    EXPECT_EQ(start({"tolvex://account?x=1"}), 0);
    EXPECT_EQ(start({"https://example.org/"}), 0);
    EXPECT_TRUE(test::waitFor([&] { return debugLog().find("scheme \"https\"") != std::string::npos; }));
    const std::string log = debugLog();
    EXPECT_NE(log.find("a link for the host \"account\""), std::string::npos) << log;
    EXPECT_EQ(log.find("x=1"), std::string::npos) << log;
    EXPECT_EQ(log.find("example.org"), std::string::npos) << log;

    const auto children = family(app.pid());
    const auto signalled = std::chrono::steady_clock::now();
    kill(app.pid(), SIGTERM);
    EXPECT_TRUE(test::waitFor([&] { return !app.running(); }));
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_LE(took, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(app.wait(), 0) << test::readFile(desktop.folder() / "app.txt");
    for (const pid_t child : children) EXPECT_TRUE(test::processGone(child)) << child;
    EXPECT_FALSE(std::filesystem::exists(socket));
    // The ordinary quit, not the one of a main thread that does not answer.
    EXPECT_EQ(test::readFile(desktop.folder() / "app.txt").find("the quit was not done in time"), std::string::npos)
        << test::readFile(desktop.folder() / "app.txt");
}

// Correction links live only inside the correct page: the desktop entry claims the tolvex scheme alone, and a
// second start with a correction link ends well and hands the running app nothing.
TEST_F(AppOnDesktop, ACorrectionLinkFromOutsideIsDroppedAndTheDesktopEntryClaimsOnlyTolvex) {
    std::vector<std::string> types;
    std::ifstream entry(test::sourceDir() / "resources" / "tolvex.desktop");
    for (std::string line; std::getline(entry, line);)
        if (line.rfind("MimeType=", 0) == 0) types.push_back(line);
    EXPECT_EQ(types, std::vector<std::string>{"MimeType=x-scheme-handler/tolvex;"});

    test::ChildProcess app(test::InstalledApp::built(), {}, options("app.txt"));
    const auto socket = desktop.folder() / "runtime" / "tolvex.socket";
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(socket); }, 60s))
        << test::readFile(desktop.folder() / "app.txt");
    EXPECT_EQ(start({"tolvex-fix://accept/1"}), 0);
    EXPECT_TRUE(test::waitFor([&] { return debugLog().find("scheme \"tolvex-fix\"") != std::string::npos; }))
        << debugLog();
    EXPECT_EQ(debugLog().find("accept/1"), std::string::npos) << debugLog();
    kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(), 0) << test::readFile(desktop.folder() / "app.txt");
}

// The most memory the process has held, in kB.
long peakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// A settings file the app cannot read never stops a start, costs no memory and never keeps a link from arriving:
// the first start moves it aside and says so, a second start only hands its link over.
TEST_F(AppOnDesktop, ASettingsFileThatCannotBeReadNeverStopsTheStartNorItsLinks) {
    namespace fs = std::filesystem;
    const auto support = desktop.folder() / "data" / "Tolvex";
    const auto config = support / "config.json";
    const auto write = [&](const std::string& bytes) { std::ofstream(config, std::ios::binary) << bytes; };
    struct Case {
        std::string what;
        std::function<void()> make;
        bool unreadable;
    };
    const std::vector<Case> cases{
        {"clean", [] {}, false},
        {"folder", [&] { fs::create_directories(config / "inside"); }, true},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0); }, true},
        {"binary",
         [&] {
             write(std::string("\x7f"
                               "ELF\x02\x01\x00\xff\xfe",
                               9) +
                   std::string(4096, '\0'));
         },
         true},
        {"40 MB of [", [&] { write(std::string(40u << 20, '[')); }, true},
        {"empty", [&] { write(""); }, true},
        {"no permission",
         [&] {
             write(R"({"uiLanguage": "uk"})");
             fs::permissions(config, fs::perms::none);
         },
         ::geteuid() != 0},  // root reads it all the same
    };
    // Screen readers on, as the test reads the app's alert the way they do.
    platform::AccessibilityBus::setEnabled(true);
    long cleanPeak = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(support);
        fs::create_directories(support);
        c.make();
        fs::remove(desktop.stateHome() / "Tolvex" / "debug.log");

        const auto started = std::chrono::steady_clock::now();
        test::ChildProcess app(test::InstalledApp::built(), {}, options("app.txt"));
        const auto socket = desktop.folder() / "runtime" / "tolvex.socket";
        ASSERT_TRUE(test::waitFor([&] { return fs::exists(socket); }, 60s))
            << test::readFile(desktop.folder() / "app.txt");
        EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);

        EXPECT_EQ(start({"tolvex://account?x=1"}), 0) << test::readFile(desktop.folder() / "second.txt");
        const auto linkArrived = [&] { return debugLog().find("for the host \"account\"") != std::string::npos; };
        EXPECT_TRUE(test::waitFor(linkArrived)) << debugLog();

        if (c.unreadable) {
            const auto told = [&] { return accessiblyShows(app.pid(), "Tolvex could not read its settings"); };
            EXPECT_TRUE(test::waitFor(told, 20s));
            bool aside = false;
            for (const auto& entry : fs::directory_iterator(support))
                aside = aside || entry.path().filename().string().starts_with("config.json.bad-");
            EXPECT_TRUE(aside);
        }
        // The clean start, too, measured once its launch task has shown what it shows.
        if (!c.unreadable) std::this_thread::sleep_for(2s);
        const long peak = peakKilobytes(app.pid());
        if (c.what == "clean")
            cleanPeak = peak;
        else
            EXPECT_LT(peak, cleanPeak + 20 * 1024) << "peak " << peak << " kB, clean " << cleanPeak << " kB";

        kill(app.pid(), SIGTERM);
        EXPECT_EQ(app.wait(), 0) << test::readFile(desktop.folder() / "app.txt");
        ASSERT_TRUE(test::waitFor([&] { return !fs::exists(socket); }, 10s));
    }
}

// Whether a window of the app is mapped on `displayName`; without a tray that can only be the main window.
bool appWindowShown(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool shown = false;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes{};
            shown = test::windowClass(display, children[i]) == "Tolvex" &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

// Whether a mapped window of this name stands anywhere on `displayName`.
bool windowNamedShown(const std::string& displayName, const std::string& name) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    std::function<bool(Window)> search = [&](Window window) {
        char* title = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, window, &title) && title) {
            const bool named = name == title;
            XFree(title);
            if (named && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                return true;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool found = false;
        if (XQueryTree(display, window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) found = search(children[i]);
            XFree(children);
        }
        return found;
    };
    const bool shown = search(DefaultRootWindow(display));
    XCloseDisplay(display);
    return shown;
}

// Large stores never keep the app from ending: over 10,000 saved sessions and a history of 60,000 entries, SIGTERM
// ends it at once wherever the start is, the history read included, and while the main window opens over them.
TEST_F(AppOnDesktop, SigtermEndsAStartOverLargeStoresAtAnyPoint) {
    namespace fs = std::filesystem;
    const auto support = desktop.folder() / "data" / "Tolvex";
    fs::create_directories(support);
    std::ofstream(support / "config.json") << R"({"welcomeDone": true})";
    test::writeSessionFiles(support / "interpreter-sessions", 10000, std::chrono::system_clock::now(), 1h);
    nlohmann::json entries = nlohmann::json::array();
    for (int i = 0; i < 60000; ++i) {
        entries.push_back({{"id", "d" + std::to_string(i)},
                           {"kind", "dictation"},
                           {"date", "2026-12-01T10:00:00Z"},
                           {"source", ""},
                           {"result", "A dictated sentence, number " + std::to_string(i) + ", of some length."}});
    }
    const std::string history = entries.dump();
    const auto shownWindow = [&] { return appWindowShown(desktop.display()); };
    struct Case {
        std::chrono::milliseconds after;
        bool openWindow;  // a second start opens the main window, its recents read from the sessions
    };
    for (const auto [after, openWindow] :
         {Case{0ms, false}, Case{300ms, false}, Case{1500ms, false}, Case{0ms, true}, Case{500ms, true}}) {
        SCOPED_TRACE(std::to_string(after.count()) + (openWindow ? " ms after the window" : " ms"));
        std::ofstream(support / "history.json", std::ios::binary | std::ios::trunc) << history;
        test::ChildProcess app(test::InstalledApp::built(), {}, options("app.txt"));
        const auto socket = desktop.folder() / "runtime" / "tolvex.socket";
        ASSERT_TRUE(test::waitFor([&] { return fs::exists(socket); }, 60s))
            << test::readFile(desktop.folder() / "app.txt");
        if (openWindow) {
            ASSERT_EQ(start({}), 0) << test::readFile(desktop.folder() / "second.txt");
            ASSERT_TRUE(test::waitFor(shownWindow, 20s)) << "no main window";
        }
        std::this_thread::sleep_for(after);
        kill(app.pid(), SIGTERM);
        EXPECT_TRUE(test::waitFor([&] { return !app.running(); }, 10s)) << "SIGTERM left it running";
        EXPECT_EQ(app.wait(), 0) << test::readFile(desktop.folder() / "app.txt");
    }
}

// With the model hub unreachable, a start that waits for the voice-activity model spends its first attempts on the
// hub; a restart soon after asks the mirror first, also when the first run was ended before the mirror was reached.
TEST_F(AppOnDesktop, ARestartSoonAfterTheHubFailedAsksTheMirrorFirst) {
    test::RangeFileServer mirror;
    const std::string commit = "9ffd54a1e1ee413ddf265af9913beaf518d1639b";
    // Not the model: the mirror is asked, whatever it answers.
    mirror.serve("/models/ggml-org/whisper-vad/" + commit + "/ggml-silero-v5.1.2.bin", "not the model");
    const auto support = desktop.folder() / "data" / "Tolvex";
    std::filesystem::create_directories(support);
    std::ofstream(support / "config.json") << R"({"welcomeDone": true, "interpreterProvider": "cloud",
        "interpreterOneChoiceOnce": true, "interpreterHotkey": "Ctrl+Shift+Y", "interpreterSource": "system"})";
    auto launch = options("app.txt");
    launch.environment["TOLVEX_MODEL_PRIMARY"] = "down";
    launch.environment["TOLVEX_MODEL_MIRROR"] = mirror.url("/models");
    const test::DisplayClient client(desktop.display());

    const auto asked = [&] {
        const std::string log = debugLog();
        int lines = 0;
        for (auto at = log.find("[download] asking "); at != std::string::npos;
             at = log.find("[download] asking ", at + 1))
            ++lines;
        return lines;
    };
    // The interpreter's hotkey opens it and begins a run; the app binds it once it is up, so it is pressed until
    // the run has asked for the model.
    const auto begin = [&] {
        const int before = asked();
        return test::waitFor(
            [&] {
                client.pressKeys({XK_Control_L, XK_Shift_L, XK_y});
                return test::waitFor([&] { return asked() > before; }, 2s);
            },
            30s);
    };

    {
        test::ChildProcess app(test::InstalledApp::built(), {}, launch);
        const test::EndedAsByTheSession ending{app};
        ASSERT_TRUE(begin()) << test::readFile(desktop.folder() / "app.txt") << debugLog();
        EXPECT_NE(debugLog().find("[download] asking huggingface.invalid for ggml-silero-v5.1.2.bin"),
                  std::string::npos)
            << debugLog();
        std::this_thread::sleep_for(5s);
        kill(app.pid(), SIGTERM);
        EXPECT_EQ(app.wait(), 0) << test::readFile(desktop.folder() / "app.txt");
    }
    const auto before = mirror.requests().size();

    test::ChildProcess app(test::InstalledApp::built(), {}, launch);
    const test::EndedAsByTheSession ending{app};
    ASSERT_TRUE(begin()) << test::readFile(desktop.folder() / "app.txt") << debugLog();
    EXPECT_TRUE(test::waitFor([&] { return mirror.requests().size() > before; }, 2s))
        << "the mirror was not asked within 2 s of the start: " << debugLog();
}

// A FIFO in the debug log's place, that nothing reads, never holds the app: with the log on and a damaged history,
// whose first read logs from its worker, the main window opens and SIGTERM ends the app.
TEST_F(AppOnDesktop, AFifoInTheDebugLogsPlaceNeitherHoldsTheWindowNorTheEnd) {
    namespace fs = std::filesystem;
    const auto support = desktop.folder() / "data" / "Tolvex";
    fs::create_directories(support);
    std::ofstream(support / "config.json") << R"({"welcomeDone": true})";
    std::ofstream(support / "history.json") << R"([{"id": "a", "kind": "dictation", "date": "2026-12-01T10:00:00Z", )";
    const auto logs = desktop.stateHome() / "Tolvex";
    fs::create_directories(logs);
    fs::remove(logs / "debug.log");
    ASSERT_EQ(::mkfifo((logs / "debug.log").c_str(), 0600), 0);

    test::ChildProcess app(test::InstalledApp::built(), {}, options("app.txt"));
    const auto socket = desktop.folder() / "runtime" / "tolvex.socket";
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(socket); }, 60s)) << test::readFile(desktop.folder() / "app.txt");
    test::ChildProcess second(test::InstalledApp::built(), {}, options("second.txt"));
    EXPECT_TRUE(test::waitFor([&] { return !second.running(); }, 20s)) << "the second start was held";
    EXPECT_TRUE(test::waitFor([&] { return appWindowShown(desktop.display()); }, 20s)) << "no main window";
    // The first read got past its log line: the damaged file is set aside.
    const auto setAside = [&] {
        for (const auto& entry : fs::directory_iterator(support))
            if (entry.path().filename().string().starts_with("history.json.bad-")) return true;
        return false;
    };
    EXPECT_TRUE(test::waitFor(setAside, 20s));
    kill(app.pid(), SIGTERM);
    ASSERT_TRUE(test::waitFor([&] { return !app.running(); }, 10s)) << "SIGTERM left it running";
    EXPECT_EQ(app.wait(), 0) << test::readFile(desktop.folder() / "app.txt");
    EXPECT_EQ(fs::status(logs / "debug.log").type(), fs::file_type::fifo);
}

// The dictation hotkey in the running app: a press records from the default microphone until the second press,
// and Escape cancels a recording. The recording shows as the app's stream on the sound server.
TEST_F(AppOnDesktop, TheDictationHotkeyRecordsFromTheDefaultMicrophoneAndEscapeCancels) {
    test::PulseAudioFixture pulse;
    pulse.pactl({"load-module", "module-remap-source", "master=one.monitor", "source_name=mic"});
    pulse.pactl({"set-default-source", "mic"});
    // The tiny test models under the catalogue's names, dictation switched on, the first-start window done.
    const auto support = desktop.folder() / "data" / "Tolvex";
    test::InstalledApp::addTinyWhisperModels(support);
    std::ofstream(support / "config.json")
        << R"({"dictationEnabled": true, "dictationHotkey": "Ctrl+Shift+K", "welcomeDone": true})";

    test::ChildProcess app(test::InstalledApp::built(), {}, options("app.txt"));
    const test::EndedAsByTheSession ending{app};
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(pulse.runtimeDir() / "tolvex.socket"); }, 60s))
        << test::readFile(desktop.folder() / "app.txt");
    const test::DisplayClient client(desktop.display());
    const auto press = [&](const std::vector<KeySym>& keys) { client.pressKeys(keys); };
    const auto recording = [&] { return pulse.records(app.pid()); };
    const std::vector<KeySym> hotkey{XK_Control_L, XK_Shift_L, XK_k};

    ASSERT_TRUE(startDictation(1, client)) << test::readFile(desktop.folder() / "app.txt");
    EXPECT_TRUE(test::waitFor(recording, 30s));
    press(hotkey);
    EXPECT_TRUE(test::waitFor([&] { return !recording(); }, 30s)) << "the second press stops it";

    ASSERT_TRUE(startDictation(2, client)) << debugLog();
    EXPECT_TRUE(test::waitFor(recording, 30s));
    // The app grabs Escape just after it logs the started run: press until it cancels.
    EXPECT_TRUE(test::waitFor(
        [&] {
            press({XK_Escape});
            return test::waitFor([&] { return !recording(); }, 1s);
        },
        20s))
        << "Escape cancels it";

    kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(), 0) << test::readFile(desktop.folder() / "app.txt");
}

// A dictation from the hotkey into another application's field: speech played into the microphone is recognised,
// cleaned up by the cloud model of the signed-in account, pasted at the caret, and the user's clipboard comes back. The
// history keeps the dictation with the application it went to, except one into a password field (whose text the field
// does not show to others).
TEST_F(AppOnDesktop, ADictationFromTheHotkeyIsPastedIntoTheFocusedFieldOfAnotherApplication) {
    test::PulseAudioFixture pulse;
    pulse.pactl({"load-module", "module-remap-source", "master=one.monitor", "source_name=mic"});
    pulse.pactl({"set-default-source", "mic"});
    const std::string recognised = "Привет, 東京 👋";
    std::atomic<int> recognitions = 0;
    test::ScriptedHttpServer recogniser;
    recogniser.on("GET", "/", test::ScriptedHttpServer::reply(200, "ok"));
    recogniser.on("POST", "/inference", [&](const httplib::Request&, httplib::Response& response) {
        ++recognitions;
        response.set_content(recognised + "\n", "text/plain");
    });
    // The cloud's model turns commas into exclamation marks.
    test::FakeChatServer cloud("/model/v1");
    cloud.respond([](const nlohmann::json& body) {
        std::string text = body["messages"].back()["content"];
        text = text.substr(text.find("<text>") + 6);
        text = text.substr(0, text.find("</text>"));
        std::ranges::replace(text, ',', '!');
        return test::FakeChatServer::Answer::text({text});
    });
    const std::string cleaned = "Привет! 東京 👋";
    const test::InstalledApp installed(desktop.folder(), recogniser.port());
    const auto support = desktop.folder() / "data" / "Tolvex";
    test::InstalledApp::addTinyWhisperModels(support);
    std::ofstream(support / "config.json") << R"({"dictationEnabled": true, "dictationHotkey": "Ctrl+Shift+K",
        "dictationMode": "proofread", "dictationProvider": "cloud", "welcomeDone": true})";
    const auto speech = test::SpokenAudio::make(desktop.folder(), "hello there, how are you today", 0.5);
    const auto history = [&] {
        const auto file = support / "history.json";
        return std::filesystem::exists(file) ? nlohmann::json::parse(test::readFile(file)) : nlohmann::json::array();
    };

    // The session's accessibility is on, as the app asks the user to have it.
    platform::AccessibilityBus::setEnabled(true);
    const std::string usersClip = "user's clip 👋";
    test::TextApp user(desktop, {"--background", "--clipboard", "text/plain", usersClip});
    auto signedIn = options("app.txt");
    signedIn.environment["TOLVEX_ACCOUNT"] = "tester@example.org";
    signedIn.environment["TOLVEX_SERVICE_URL"] = cloud.rootUrl();
    test::ChildProcess app(installed.program(), {}, signedIn);
    const test::EndedAsByTheSession ending{app};
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(pulse.runtimeDir() / "tolvex.socket"); }, 60s))
        << test::readFile(desktop.folder() / "app.txt");
    const test::DisplayClient client(desktop.display());
    const std::vector<KeySym> hotkey{XK_Control_L, XK_Shift_L, XK_k};
    // The hotkey, the speech into the microphone, the hotkey again.
    int dictations = 0;
    const auto dictate = [&] {
        const bool recording =
            startDictation(++dictations, client) && test::waitFor([&] { return pulse.records(app.pid()); }, 30s);
        EXPECT_TRUE(recording) << test::readFile(desktop.folder() / "app.txt") << debugLog();
        if (!recording) return false;
        EXPECT_EQ(test::ChildProcess("paplay", {"--device=one", speech.wav.string()}).wait(), 0);
        client.pressKeys(hotkey);
        return true;
    };

    // Into the password field the text goes without a guessed space and stays out of the history.
    struct Case {
        std::string field;
        std::string before;
        std::string after;
        bool kept;  // in the history
    };
    for (const auto& test :
         {Case{"line", "Hello", "Hello " + cleaned, true}, Case{"password", "pass", "pass" + cleaned, false}}) {
        SCOPED_TRACE(test.field);
        test::TextApp field(desktop, {"--field", test.field, "--text", test.before});
        const std::size_t entries = history().size();
        const int asked = recognitions;
        ASSERT_TRUE(dictate());

        EXPECT_TRUE(field.waitForText(test.field, test.after, 30s))
            << field.log() << test::readFile(desktop.folder() / "app.txt");
        EXPECT_GT(recognitions, asked);
        EXPECT_TRUE(test::waitFor([&] { return client.clipboardText() == usersClip; }, 30s))
            << client.clipboardText().value_or("(no text)");
        const std::size_t expected = entries + (test.kept ? 1 : 0);
        EXPECT_TRUE(test::waitFor([&] { return history().size() == expected; }, 30s));
        const auto now = history();
        ASSERT_EQ(now.size(), expected) << now.dump();
        if (!test.kept) continue;
        EXPECT_EQ(now[0].value("kind", ""), "dictation");
        EXPECT_EQ(now[0].value("result", ""), cleaned);
        EXPECT_EQ(now[0].value("place", ""), test::TextApp::program().filename().string());
    }

    // A window that ignores Ctrl+V: the text stays on the clipboard, and the pill says so.
    test::TextApp ignoring(desktop, {"--field", "none"});
    ASSERT_TRUE(dictate());
    EXPECT_TRUE(test::waitFor([&] { return accessiblyShows(app.pid(), onClipboard); }, 30s))
        << test::readFile(desktop.folder() / "app.txt");
    EXPECT_EQ(client.clipboardText(), cleaned);
}

// The dictation hotkey while the speech model is missing: the key is the app's all the same, and a press says at once
// what is missing, with the button to the download, in the dictation's pill.
TEST_F(AppOnDesktop, TheDictationHotkeyWithoutTheSpeechModelSaysWhatIsMissing) {
    const auto support = desktop.folder() / "data" / "Tolvex";
    std::filesystem::create_directories(support);
    std::ofstream(support / "config.json") << R"({"dictationEnabled": true, "dictationAsrProvider": "local",
        "dictationHotkey": "Ctrl+Shift+K", "welcomeDone": true})";
    auto launch = options("app.txt");
    launch.environment["TOLVEX_MODEL_PRIMARY"] = "down";
    test::ChildProcess app(test::InstalledApp::built(), {}, launch);
    const test::EndedAsByTheSession ending{app};
    const test::DisplayClient client(desktop.display());
    const std::string refused = "[dictation] not started: something it needs is missing";
    // The app binds its hotkeys once it is up: press until a press reaches it, then read the pill it put up.
    ASSERT_TRUE(test::waitFor(
        [&] {
            client.pressKeys({XK_Control_L, XK_Shift_L, XK_k});
            return test::waitFor([&] { return debugLog().find(refused) != std::string::npos; }, 2s);
        },
        40s))
        << test::readFile(desktop.folder() / "app.txt") << debugLog();
    EXPECT_TRUE(test::waitFor([&] { return windowNamedShown(desktop.display(), "Tolvex dictation"); }, 5s))
        << "the pill is up";
}

// A hotkey another program holds (here the translate key, grabbed by another X client before the start) is said once
// at the start, and only that one: the other keys are the app's.
TEST_F(AppOnDesktop, AHotkeyAnotherProgramHoldsIsSaidOnceAtTheStart) {
    Display* holder = XOpenDisplay(desktop.display().c_str());
    ASSERT_NE(holder, nullptr);
    XGrabKey(holder, XKeysymToKeycode(holder, XK_y), ControlMask | Mod1Mask, DefaultRootWindow(holder), True,
             GrabModeAsync, GrabModeAsync);
    XSync(holder, False);
    const auto support = desktop.folder() / "data" / "Tolvex";
    std::filesystem::create_directories(support);
    std::ofstream(support / "config.json") << R"({"welcomeDone": true, "hotkey": "Ctrl+Alt+Y",
        "grammarHotkey": "Ctrl+Alt+G"})";
    test::ChildProcess trayer("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request"},
                              {.environment = {}, .output = desktop.folder() / "trayer.txt"});
    test::ChildProcess app(test::InstalledApp::built(), {}, options("app.txt"));
    const test::EndedAsByTheSession ending{app};
    const auto count = [&](const std::string& line) {
        const std::string log = debugLog();
        int lines = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
        return lines;
    };
    EXPECT_TRUE(test::waitFor([&] { return count("[hotkeys] held by another program: hotkey\n") == 1; }, 30s))
        << test::readFile(desktop.folder() / "app.txt") << debugLog();
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(count("[hotkeys] held by another program: hotkey\n"), 1) << "said once";
    EXPECT_EQ(count("[hotkeys] held by another program: grammarHotkey"), 0);
    XCloseDisplay(holder);
}

}  // namespace
}  // namespace tolvex
