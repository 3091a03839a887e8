// One keystroke in the dictation wishes editor of the main window's settings, offscreen, end to end: the draft's
// commit, config.json written anew (atomically) and the shell's handling of the saved key with its real dictation
// and interpreter services, then the queued work the save leaves (the page's adoption of the new settings).
// Measured: the median and the slowest of the keystrokes typing a sentence, with the medians of their two parts (up to
// the shell's handling, then the queued work) and of config.json's write alone. Goal: a median under 16 ms, one
// frame.
//
//   bench_wishes_keystroke [characters]
#include <QApplication>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "BenchAppState.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "OffscreenApp.hpp"
#include "PageKit/TextCardTools.hpp"
#include "SettingsSection/WishesPage.hpp"
#include "Shell/AppLaunch.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;

constexpr double goalMs = 16;
const std::string typed = "Short sentences, no exclamation marks, and British spelling throughout. ";

double ms(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// The live shell but for what reaches outside this process: no global hotkeys, menus, timers, field watcher or
// accessibility requests, and no launch task.
AppLaunch launchIn(const std::filesystem::path& dir, HotkeyCenter& hotkeys) {
    AppLaunch launch;
    launch.makeState = [dir] { return std::make_unique<AppState>(bench::appEnvironment(dir)); };
    launch.reapServers = [] {};
    launch.installMenu = [](const Localizer&, const AppMenu::Actions&) {};
    launch.hotkeys = [&hotkeys]() -> HotkeyCenter& { return hotkeys; };
    launch.startWatcher = [](InlineAssistService&) {};
    launch.warmUpDictation = [](DictationService&) {};
    launch.localServerRunning = [](AppState&) { return false; };
    launch.touchLocalServer = [](AppState&) {};
    launch.removeOrphanRecordings = [](InterpreterSessionStore&) {};
    launch.every = [](double, AppLaunch::Action) {};
    launch.after = [](double, AppLaunch::Action) {};
    launch.snapshotDir = [] { return std::optional<std::string>(); };
    launch.launchPause = std::chrono::hours(1);
    launch.requestTrust = [] {};
    launch.askForAccessibility = [](AppState&) {};
    launch.activate = [] {};
    return launch;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::OffscreenApp application(argc, argv);
    const std::size_t characters = argc > 1 ? std::max(1, std::atoi(argv[1])) : typed.size() * 3;
    const test::TempDir dir;
    std::filesystem::create_directories(dir / "support");
    std::ofstream(dir / "support" / "config.json") << nlohmann::json{{"welcomeDone", true}}.dump();
    HotkeyCenter hotkeys;
    {
        AppShell shell(launchIn(dir.path(), hotkeys));
        shell.startUp();
        AppState& state = *shell.state();
        state.workspace().openSettings(SettingsSection::dictation, std::nullopt);
        shell.mainWindow()->show();
        QApplication::processEvents();
        auto* view = qobject_cast<MainView*>(shell.mainWindow()->host()->rootView());
        auto* page = view ? qobject_cast<SettingsPage*>(view->content()) : nullptr;
        if (!page) {
            std::fprintf(stderr, "the settings page did not open\n");
            return 2;
        }
        page->openSubpage(SettingsSubpage::of(SettingsSubpage::Kind::wishes));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* wishes = page->findChild<WishesPage*>();
        if (!wishes) {
            std::fprintf(stderr, "the wishes page did not open\n");
            return 2;
        }

        std::vector<double> keystrokes, handled, queued, writes;
        for (std::size_t i = 0; i < characters; ++i) {
            const auto start = std::chrono::steady_clock::now();
            wishes->editor()->insertPlainText(QString(QChar(typed[i % typed.size()])));
            const auto saved = std::chrono::steady_clock::now();
            QApplication::processEvents();
            // What the event loop would delete after this turn (the header renewed, say) goes now.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto end = std::chrono::steady_clock::now();
            keystrokes.push_back(ms(end - start));
            handled.push_back(ms(saved - start));
            queued.push_back(ms(end - saved));
        }
        const auto stored = state.settings().store().string("dictationWishes").value_or("");
        for (std::size_t i = 0; i < characters; ++i) {
            const auto start = std::chrono::steady_clock::now();
            state.settings().store().save({{"dictationWishes", stored.substr(0, i)}});
            writes.push_back(ms(std::chrono::steady_clock::now() - start));
        }
        std::printf(
            "wishes editor, %zu keystrokes: median %.2f ms, slowest %.2f ms (goal: median < %.0f ms); "
            "medians: %.2f ms to the shell's handling, %.2f ms queued after it, %.2f ms config.json's write "
            "alone\n",
            keystrokes.size(), median(keystrokes), *std::ranges::max_element(keystrokes), goalMs, median(handled),
            median(queued), median(writes));
        shell.shutDown();
    }
    MainQueue::install(nullptr);
    return 0;
}
