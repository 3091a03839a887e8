// The self-check mode over the real shell and its real windows offscreen: what it prints, the pictures it writes
// and that it ends the app.

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Shell/AppLaunch.hpp"
#include "Shell/SelfCheckEntry.hpp"
#include "State/QtMainQueue.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/MainWindow/MainWindowAppFixture.hpp"
#include "Tray/QuickPanelWindow.hpp"
#include "support/ScriptedHttpServer.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A main window whose opening holds the main thread for 0.8 s.
class HeldMainWindow : public MainWindowController {
public:
    using MainWindowController::MainWindowController;
    void show() override {
        // window() is null only until the first opening, so later calls aren't delayed. The sleep
        // blocks the calling thread, which is what the stall measurement has to notice.
        if (!window()) std::this_thread::sleep_for(800ms);
        MainWindowController::show();
    }
};

// Each test calls run(), which builds a new shell, waits for "quit" in steps and returns the
// captured output. The shell stays alive afterwards, so a test can still look at app(), mainWindow
// and the panels. Before a second run() in one test, the shell must be reset and steps cleared, or
// the old "quit" ends the new wait at once.
class SelfCheckRunTest : public MainWindowAppFixture {
protected:
    // Starts the app in the self-check mode with these switches besides the folder, until it asks to quit; gives
    // what it printed.
    std::string run(std::vector<ScopedDebugEnvironment::Variable> variables, bool holdMainWindow = false) {
        // The caller's switches come first and the picture folder is added here, so a test names
        // only what is special to it. The entries with nullopt carry no value, whatever the
        // surrounding environment holds.
        variables.insert(variables.end(), {{"TOLVEX_SNAPSHOT", shots.string()},
                                           {"TOLVEX_SETTINGS", std::nullopt},
                                           {"TOLVEX_ACCOUNT", std::nullopt},
                                           {"TOLVEX_SESSIONS_DIR", std::nullopt},
                                           {"TOLVEX_UI_LANGUAGE", std::nullopt},
                                           {"TOLVEX_SERVICE_URL", std::nullopt},
                                           {"TOLVEX_DATA_ROOT", std::nullopt}});
        debug.reset();  // an earlier run's variables go first
        // Assigning alone would construct the new object while the old one still exists, and the
        // old one's destructor would then run after the new variables were set. Hence the reset
        // before it.
        debug = std::make_unique<ScopedDebugEnvironment>(variables);
        // The checks wait in the event loop, which then runs what the services post.
        MainQueue::install(std::make_shared<QtMainQueue>());
        snapshot = shots.string();
        auto launch = fakeLaunch();
        // The launch owns the controller it gets back, and mainWindow is only a plain pointer to
        // it, usable as long as the shell keeps that controller. holdMainWindow is captured by
        // value because the maker is stored in the launch.
        launch.makeMainWindow = [this, holdMainWindow](AppState& state) {
            std::unique_ptr<MainWindowController> made = holdMainWindow ? std::make_unique<HeldMainWindow>(state)
                                                                        : std::make_unique<MainWindowController>(state);
            // Set before the controller is handed over, so its window state goes to a file in the
            // test's folder. The test that nothing is stored compares this same path.
            made->defaultsFile = dir / "config" / "tolvex.conf";
            mainWindow = made.get();
            return made;
        };
        launch.makeQuickPanel = AppLaunch::liveMakeQuickPanel;
        if (liveInterpreterWindow) launch.makeInterpreterWindow = AppLaunch::liveMakeInterpreterWindow;
        launch.debugMode = SelfCheckEntry::start;
        // Capturing begins before the shell exists, so lines printed during start-up are part of
        // the result.
        testing::internal::CaptureStdout();
        // The launch is moved into the shell, so every maker and the debug mode have to be set on
        // it before this line.
        shell = std::make_unique<RecordingShell>(std::move(launch), steps);
        shell->startUp();
        // The address of the fake chat server is in place before the wait below starts serving the
        // event loop.
        CloudAccess::set(chat.rootUrl(), "pass");
        // At this point app() is available, so a hook can save sessions or change links that need
        // a started app.
        if (beforeTheRun) beforeTheRun();
        // Resting between the turns of the loop, since the checks mostly wait out their pauses.
        const bool quit = QTest::qWaitFor([this] { return quitAsked(); }, 120'000);
        // The capture is closed before the check on quit, so a run that timed out shows its output
        // in the failure and leaves no capture open for the next test.
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(quit) << printed;
        test::keepPictures(shots, testing::UnitTest::GetInstance()->current_test_info()->name());
        return printed;
    }
    // Relies on the recording shell adding the step "quit" to steps; nothing here removes it
    // again.
    bool quitAsked() const { return std::ranges::find(steps, "quit") != steps.end(); }
    // A missing or unreadable file gives a null image of size 0×0 rather than an error, so a
    // comparison with a window's size fails for it too.
    QImage picture(const std::string& name) const { return QImage(QString::fromStdString((shots / name).string())); }
    // The bodies of the chat requests, as one text.
    std::string asked() const {
        std::string all;
        // Compact output with ASCII escaping off, so Cyrillic text stays as it is and can be
        // searched for directly. A line feed separates the bodies.
        for (const auto& body : chat.chatBodies()) all += body.dump(-1, ' ', false) + "\n";
        return all;
    }

    const std::filesystem::path shots = dir / "shots" / "new";
    // Runs after start-up, before the mode's first step.
    std::function<void()> beforeTheRun;
    // The interpreter's own window as the app builds it, rather than a recorded stand-in.
    bool liveInterpreterWindow = false;
};

double lightness(const QColor& colour) { return colour.lightnessF(); }

TEST_F(SelfCheckRunTest, OpeningWorkThatHoldsTheMainThreadIsMeasuredAndTheWindowIsPicturedTwice) {
    const std::string printed = run({{"TOLVEX_CHECK_SESSIONS", ""}}, true);
    EXPECT_TRUE(std::regex_search(printed, std::regex(R"(^\[arch\] build x86_64, Mac \w+, Rosetta no, catalog )")))
        << printed;
    std::smatch stall;
    // An assertion rather than an expectation, because the next step converts the captured digits
    // and std::stoi throws on an empty match.
    ASSERT_TRUE(std::regex_search(printed, stall,
                                  std::regex(R"(\[sessions\] longest main-thread stall while opening: (\d+) ms\n)")))
        << printed;
    // The lower bound is the 800 ms that HeldMainWindow sleeps: a reported 812 passes, while 640
    // would mean that part of the hold was missed.
    EXPECT_GE(std::stoi(stall[1]), 800) << printed;
    ASSERT_TRUE(mainWindow->window());
    for (const std::string name : {"sessions-0.3.png", "sessions-2.0.png"})
        EXPECT_EQ(picture(name).size(), mainWindow->window()->size()) << name;
}

TEST_F(SelfCheckRunTest, TheDefaultSetPrintsTheTranslationOnOneLineAndPicturesThreeSurfaces) {
    // The answer has a line feed in it, and the printed line is expected to have a space in its
    // place, so one translation stays one line of output.
    chat.respond([](const nlohmann::json&) { return FakeChatServer::Answer::text({"Erste Zeile\nZweite Zeile"}); });
    const std::string printed = run({{"TOLVEX_SNAPSHOT_WAIT", "0.5"}, {"TOLVEX_SNAPSHOT_THEME", "light"}});
    EXPECT_NE(printed.find("\n[snapshot] translation: Erste Zeile Zweite Zeile\n"), std::string::npos) << printed;
    EXPECT_NE(asked().find("The meeting has been moved to Thursday afternoon"), std::string::npos) << asked();
    EXPECT_NE(asked().find("If you want to learn faster, start asking better questions."), std::string::npos);
    ASSERT_TRUE(mainWindow->window());
    const QImage main = picture("main.png");
    EXPECT_EQ(main.size(), mainWindow->window()->size());
    // Samples one pixel in the middle column, 20 pixels above the bottom edge. Lightness runs from
    // 0 to 1, so a value above 0.6 stands for the light theme that was asked for.
    EXPECT_GT(lightness(main.pixelColor(main.width() / 2, main.height() - 20)), 0.6);
    ASSERT_FALSE(picture("hud.png").isNull());
    EXPECT_EQ(picture("hud.png").size(), shell->quickPanel()->panel()->size());
    // The menu panel is dark although the app is light.
    const QImage tray = picture("tray.png");
    // A null image has no pixels to sample, so the test stops here if the picture is missing.
    ASSERT_FALSE(tray.isNull());
    EXPECT_LT(lightness(tray.pixelColor(tray.width() / 2, tray.height() / 2)), 0.35);
}

TEST_F(SelfCheckRunTest, TheQuickPanelChecksTheGrammarSampleOnlyForExactlyGrammar) {
    // The two modes differ only in the case of the first letter. "Grammar" is expected to send the
    // ordinary English sample, so the comparison is case-sensitive.
    for (const auto& [mode, sample] :
         {std::pair{"grammar", "Я вчера видишь кота"}, std::pair{"Grammar", "If you want to learn faster"}}) {
        SCOPED_TRACE(mode);
        const std::string printed = run({{"TOLVEX_SNAPSHOT_WAIT", "0.2"}, {"TOLVEX_SNAPSHOT_HUD", mode}});
        EXPECT_NE(asked().find(sample), std::string::npos) << asked();
        // Ends this app before the next round builds another, and the cleared steps keep the old
        // "quit" from ending that round's wait immediately.
        shell.reset();
        steps.clear();
    }
}

TEST_F(SelfCheckRunTest, TheSessionSwitchesOpenTheFirstSavedSession) {
    std::string first;
    // The hook runs inside run(), so `first` is filled in by the time the expectations below read
    // it. Capturing by reference works because both live until the test ends.
    beforeTheRun = [&] {
        auto session = app().records().sessions().create("en", "de");
        SessionSentence sentence;
        sentence.id = 1;
        sentence.source = "Hello";
        sentence.translation = "Hallo";
        session.sentences.push_back(sentence);
        app().records().sessions().save(session);
        first = session.id;
    };
    run({{"TOLVEX_SNAPSHOT_WAIT", "0.2"}, {"TOLVEX_SNAPSHOT_LIVE", ""}, {"TOLVEX_SNAPSHOT_SESSION", "first"}});
    EXPECT_EQ(app().workspace().openSessionId(), first);
    // Guards the dereference on the next line: without an open record the test stops here.
    ASSERT_TRUE(app().links().interpreter()->record());
    EXPECT_EQ(app().links().interpreter()->record()->id, first);
    EXPECT_FALSE(app().links().interpreter()->resumeOffer());
}

// The counterpart of the test above: the same switches with an empty store, where "first" finds
// nothing and neither the workspace nor the interpreter has a session open.
TEST_F(SelfCheckRunTest, WithoutSavedSessionsTheSessionSwitchesOpenNone) {
    run({{"TOLVEX_SNAPSHOT_WAIT", "0.2"}, {"TOLVEX_SNAPSHOT_LIVE", ""}, {"TOLVEX_SNAPSHOT_SESSION", "first"}});
    EXPECT_FALSE(app().workspace().openSessionId());
    EXPECT_FALSE(app().links().interpreter()->record());
}

TEST_F(SelfCheckRunTest, TheAddressCheckPrintsTheAnswerOfTheAppsOwnHttpLayerAndQuits) {
    ScriptedHttpServer server;
    // A 503 still counts as an answer, so the line is expected to give the status and the length
    // of the body, 4 bytes for "busy", and not an error.
    server.on("GET", "/status", ScriptedHttpServer::reply(503, "busy"));
    const std::string printed = run({{"TOLVEX_CHECK_URL", server.url("/status")}});
    EXPECT_NE(printed.find("\n[url] " + server.url("/status") + ": HTTP 503, 4 bytes\n"), std::string::npos) << printed;
}

// The names of the pictures written, sorted.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    // A folder that was never created gives an empty list, which is how a run without pictures
    // shows up.
    std::vector<std::string> files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no particular order, so sorting makes the list the
    // same on each run.
    std::ranges::sort(files);
    return files;
}

TEST_F(SelfCheckRunTest, EverySettingsSectionIsPicturedInOrder) {
    run({{"TOLVEX_SNAPSHOT_SETTINGS", "1"}, {"TOLVEX_SNAPSHOT_SIZE", "900x600"}});
    const auto files = filesIn(shots);
    for (const std::string section : {"translate", "assist", "dictation", "interpreter", "models", "privacy",
                                      "appearance", "hotkeys", "permissions", "account", "about"}) {
        SCOPED_TRACE(section);
        const QImage first = picture("settings-" + section + ".png");
        EXPECT_EQ(first.size(), QSize(900, 600));
        // Further pages follow on without a gap, at most up to the eighth.
        int pages = 1;
        // Counts up from the first page, whose name has no number. With settings-models.png,
        // settings-models-2.png and settings-models-3.png, pages ends at 3.
        while (std::ranges::find(files, "settings-" + section + "-" + std::to_string(pages + 1) + ".png") !=
               files.end())
            ++pages;
        EXPECT_LE(pages, 8);
        // Catches gaps: with pages 2 and 4 but no 3, the loop stops at 2 while two files match,
        // and 2 is not 1. The hyphen at the end of the prefix leaves out the unnumbered first
        // page.
        EXPECT_EQ(std::ranges::count_if(
                      files, [&](const std::string& file) { return file.starts_with("settings-" + section + "-"); }),
                  pages - 1);
    }
    // The last section stays open.
    EXPECT_EQ(app().workspace().settings(), SettingsSection::about);
}

TEST_F(SelfCheckRunTest, ANamedSectionIsTheOnlyOnePicturedAndTheNameIsExact) {
    run({{"TOLVEX_SNAPSHOT_SETTINGS", "hotkeys"}});
    const auto files = filesIn(shots);
    EXPECT_NE(std::ranges::find(files, "settings-hotkeys.png"), files.end()) << testing::PrintToString(files);
    // Tests the prefix only, since a long section may add numbered pages of its own.
    EXPECT_TRUE(std::ranges::all_of(files, [](const std::string& file) {
        return file.starts_with("settings-hotkeys");
    })) << testing::PrintToString(files);
    shell.reset();
    steps.clear();
    // The pictures of the first run have to go, or they would be listed as if the second run had
    // written them.
    std::filesystem::remove_all(shots);
    run({{"TOLVEX_SNAPSHOT_SETTINGS", "Hotkeys"}});
    EXPECT_EQ(filesIn(shots), std::vector<std::string>{});
    EXPECT_FALSE(app().workspace().settings());
}

TEST_F(SelfCheckRunTest, AFileThatCannotBeDictatedStillLeavesThePictureOfTheEmptyMainWindow) {
    // Nothing creates missing.wav, so the dictation has no file to read. Only the start of the
    // printed line is checked, not the wording of the message.
    const std::string printed = run({{"TOLVEX_DICTATE_FILE", (dir / "missing.wav").string()}});
    EXPECT_NE(printed.find("[dictation] "), std::string::npos) << printed;
    ASSERT_TRUE(mainWindow->window());
    EXPECT_EQ(picture("dictation.png").size(), mainWindow->window()->size());
    EXPECT_EQ(mainWindow->initialText, "");
    EXPECT_EQ(app().records().mainDraft.source, "");
}

// What a run must leave as it was: the settings, the history and the window states.
std::map<std::string, std::string> storedFiles(const std::filesystem::path& support,
                                               const std::filesystem::path& defaults) {
    std::map<std::string, std::string> files;
    // The map is keyed by file name without folder, which works because the three names differ.
    for (const auto& file : {support / "config.json", support / "history.json", defaults})
        files[file.filename().string()] = readFile(file);
    return files;
}

TEST_F(SelfCheckRunTest, TheDefaultSetAndTheSettingsRunStoreNothing) {
    const auto defaults = dir / "config" / "tolvex.conf";
    std::filesystem::create_directories(defaults.parent_path());
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before storedFiles() reads it.
    std::ofstream(defaults) << "[General]\nmainWindowView=dictation\n";
    std::ofstream(support() / "history.json") << "[]";
    const auto before = storedFiles(support(), defaults);
    chat.respond([](const nlohmann::json&) { return FakeChatServer::Answer::text({"Hallo"}); });
    const std::string printed =
        run({{"TOLVEX_SNAPSHOT_WAIT", "0.5"}, {"TOLVEX_SNAPSHOT_SIZE", "1000x700"}, {"TOLVEX_SNAPSHOT_TARGET", "fr"}});
    // Shows that a translation really took place; without one, an unchanged history would prove
    // nothing.
    ASSERT_NE(printed.find("[snapshot] translation: Hallo\n"), std::string::npos) << printed;
    // The shell is destroyed before the comparison, so anything written while the app closes is
    // caught as well.
    shell.reset();
    EXPECT_EQ(storedFiles(support(), defaults), before);
    steps.clear();
    run({{"TOLVEX_SNAPSHOT_SETTINGS", "appearance"}, {"TOLVEX_SNAPSHOT_SIZE", "1000x700"}});
    shell.reset();
    EXPECT_EQ(storedFiles(support(), defaults), before);
}

// The processor check over a stored session of five sentences.
class CpuCheckRunTest : public SelfCheckRunTest {
protected:
    static constexpr const char* id = "cpu-check-five";

    // Only prepares the hook, since app() is not there until run() has started the shell. A test
    // may still change withoutOpener after construction, because the hook reads it when it runs.
    CpuCheckRunTest() {
        liveInterpreterWindow = true;
        beforeTheRun = [this] {
            auto session = app().records().sessions().create("en", "ru");
            // Replaces the id that create() gave, because the switch naming the session is passed
            // to run() before the session exists.
            session.id = id;
            for (std::int64_t number = 1; number <= 5; ++number) {
                SessionSentence sentence;
                sentence.id = number;
                sentence.source = "Sentence " + std::to_string(number) + ".";
                sentence.translation = "Предложение " + std::to_string(number) + ".";
                session.sentences.push_back(sentence);
            }
            app().records().sessions().save(session);
            // The store keeps a session under its id, here cpu-check-five.json, which stored()
            // reads later.
            sessionFile = app().records().sessions().dir() / (std::string(id) + ".json");
            if (withoutOpener) app().links().interpreterWindow()->openInMainWindow.reset();
        };
    }
    std::string stored() const { return readFile(sessionFile); }

    bool withoutOpener = false;
    std::filesystem::path sessionFile;
};

TEST_F(CpuCheckRunTest, TheCpuIsMeasuredWhileASentenceIsSpokenAndTheTeleprompterComesAndGoes) {
    const std::string printed =
        run({{"TOLVEX_CHECK_CPU", id}, {"TOLVEX_CHECK_SPEAK_BACK", "1"}, {"TOLVEX_SNAPSHOT_SIZE", "700x640"}});
    EXPECT_TRUE(std::regex_search(
        printed, std::regex(R"(\n\[cpu\] 5 sentences, a word highlighted for 10 s: \d+ % of a core\n)")))
        << printed;
    EXPECT_NE(printed.find("\n[teleprompter] shown true, full window hidden true\n"
                           "[teleprompter] back: full window true, teleprompter hidden true\n"),
              std::string::npos)
        << printed;
    // Event lines belong to the live traffic, which this run does not ask for.
    EXPECT_EQ(printed.find("[event]"), std::string::npos) << printed;
    EXPECT_EQ(picture("interpreter.png").size(), QSize(700, 640));
    EXPECT_FALSE(picture("teleprompter.png").isNull());
    // Guards the dereference below, where the sentence being spoken at the end is expected to be
    // the fourth of the five.
    ASSERT_TRUE(app().links().interpreter()->speech().speakingSentence());
    EXPECT_EQ(app().links().interpreter()->speech().speakingSentence()->id, 4);
}

// Without the opener the interpreter's own window comes back; the live traffic adds its four sentences to the
// transcript but not to the stored session, and the settings stay as they were.
TEST_F(CpuCheckRunTest, TheLiveTrafficIsTracedAndLeavesTheStoredFilesAlone) {
    withoutOpener = true;
    std::string before, config;
    // Copies the fixture's hook before it is replaced. The new hook calls the copy first, since
    // stored() can read the session file only after the session was saved.
    const auto beforeLoad = beforeTheRun;
    beforeTheRun = [&] {
        beforeLoad();
        before = stored();
        config = readFile(support() / "config.json");
    };
    const std::string printed = run({{"TOLVEX_CHECK_CPU", id}, {"TOLVEX_CHECK_APPEND", ""}});
    // Five stored sentences and the four from the live traffic make 9.
    EXPECT_TRUE(std::regex_search(
        printed, std::regex(R"(\n\[cpu\] 9 sentences, a word highlighted for 10 s: \d+ % of a core\n)")))
        << printed;
    EXPECT_NE(printed.find("\n[teleprompter] shown true, full window hidden true\n"
                           "[teleprompter] back: full window true, teleprompter hidden true\n"),
              std::string::npos)
        << printed;
    const std::regex event(R"(\[event\] \d+\.\d{3} (draft|provisional sentence|revised \+ done|voice moves on)\n)");
    // Counts matches by walking from the first to the default-constructed end iterator. The 27 is
    // the sum over the four kinds of event, so a lost or doubled event of one kind changes it.
    EXPECT_EQ(std::distance(std::sregex_iterator(printed.begin(), printed.end(), event), std::sregex_iterator()), 27)
        << printed;
    EXPECT_TRUE(std::regex_search(printed, std::regex(R"(\[scroll\] \d+\.\d{3} y=\d+\.\d d=-?\d+\.\d\n)"))) << printed;
    EXPECT_TRUE(std::regex_search(printed, std::regex(R"(\[row\] \d+\.\d{3} id=\d+ top=-?\d+\.\d d=-?\d+\.\d\n)")))
        << printed;
    // Closing the app comes first, so a save made on the way out would show in both comparisons.
    shell.reset();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(readFile(support() / "config.json"), config);
}

TEST_F(CpuCheckRunTest, AnUnknownSessionIsReportedPicturedAndEndsTheApp) {
    // The hook has still saved its session of five sentences, so the store is not empty and it is
    // the id that matches nothing.
    const std::string printed = run({{"TOLVEX_CHECK_CPU", "no-such-session"}});
    EXPECT_NE(printed.find("\n[cpu] session no-such-session not found\n"), std::string::npos) << printed;
    // The run ends without the teleprompter steps, yet the interpreter window is still pictured.
    EXPECT_EQ(printed.find("[teleprompter]"), std::string::npos) << printed;
    EXPECT_FALSE(picture("interpreter.png").isNull());
}

}  // namespace
}  // namespace tolvex::test
