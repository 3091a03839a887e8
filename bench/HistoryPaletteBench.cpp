// Keystrokes in the history palette over a full history (2,000 entries, the store's cap) and 10,000 saved
// sessions, offscreen. Typing a word one key at a time and deleting it again, each key's results landed and painted
// before the next: the main thread's own time (its CPU time, so waiting on the search is not counted) from the key
// to its results painted, and the longest single step of it. Then the same words typed faster than the search lands:
// the longest step of a key, which must not wait on the search, and that the last query's results are the ones
// shown. Goal: at most 10 ms of main-thread time for every key. Run it under `taskset -c 0,1` too.
//
//   bench_history_palette [rounds]
#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "BenchAppState.hpp"
#include "Concurrency/MainQueue.hpp"
#include "MainWindow/HistoryPalette.hpp"
#include "OffscreenApp.hpp"
#include "Pages/SessionListLoad.hpp"
#include "State/AppState.hpp"
#include "Text/InternetDate.hpp"
#include "support/SessionFiles.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;
using namespace std::chrono_literals;

constexpr double goalMs = 10;
constexpr int entryCount = 2000;
constexpr int sessionCount = 10000;

const char* const kinds[] = {"translation", "dictation", "correction"};
const char* const words[] = {"meeting", "notes", "Kaffee", "встреча", "会議", "budget", "Straße", "café", "plan"};

std::string sentence(int i) {
    std::string text;
    for (int w = 0; w < 12; ++w) text += std::string(words[(i * 7 + w * 3) % 9]) + (w % 4 == 3 ? ". " : " ");
    return text;
}

// history.json with the store's most entries, one a minute back from now.
void writeHistory(const std::filesystem::path& support) {
    nlohmann::json stored = nlohmann::json::array();
    const auto now = Clock::real().date();
    for (int i = 0; i < entryCount; ++i) {
        stored.push_back({{"id", "e" + std::to_string(i)},
                          {"kind", kinds[i % 3]},
                          {"date", InternetDate::format(now - std::chrono::minutes(i), false)},
                          {"source", i % 3 == 1 ? "" : sentence(i + 1)},
                          {"result", sentence(i)},
                          {"sourceLang", "de"},
                          {"targetLang", "en"}});
    }
    std::filesystem::create_directories(support);
    std::ofstream(support / "history.json") << stored.dump();
}

using Ms = std::chrono::duration<double, std::milli>;

// The main thread's CPU time so far.
double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// What a key costs the main thread: its own time in all and its longest step.
struct KeyCost {
    double total = 0;
    double step = 0;
};

// Paints what the last step left to paint, as the window's next frame would, and deletes what it let go of.
void paintDirty(const QWidget& palette) {
    QCoreApplication::sendPostedEvents(palette.window(), QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Waits without taking the main thread's time: the event loop here may find work pending that it cannot do (no
// nested loop runs), and would spin.
void idle() { std::this_thread::sleep_for(std::chrono::microseconds(500)); }

// Runs `step` and what it leaves to the event loop until `done`, painting after each turn.
KeyCost timed(HistoryPalette& palette, const std::function<void()>& step, const std::function<bool()>& done) {
    KeyCost cost;
    const double cpu = threadMs();
    auto wall = std::chrono::steady_clock::now();
    step();
    paintDirty(palette);
    cost.step = Ms(std::chrono::steady_clock::now() - wall).count();
    while (!done()) {
        idle();
        wall = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();
        paintDirty(palette);
        cost.step = std::max(cost.step, Ms(std::chrono::steady_clock::now() - wall).count());
    }
    cost.total = threadMs() - cpu;
    return cost;
}

// Lets the newest search land and its results be painted.
void settle(HistoryPalette& palette) {
    while (palette.searching()) {
        idle();
        QCoreApplication::processEvents();
    }
    paintDirty(palette);
}

void key(HistoryPalette& palette, const std::string& word, std::size_t i) {
    if (i < word.size()) {
        palette.queryField()->insert(QString(QChar(word[i])));
    } else {
        palette.queryField()->backspace();
    }
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const bench::OffscreenApp application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const test::TempDir dir;
    writeHistory(dir / "support");
    test::writeSessionFiles(dir / "sessions", sessionCount, Clock::real().date(), std::chrono::hours(1));
    AppState state(bench::appEnvironment(dir.path()));

    QWidget window;
    window.resize(1366, 768);
    HistoryPalette palette(state.ui(), state.settings(), state.records(), state.workspace(), &window);
    palette.setGeometry(window.rect());
    window.show();
    while (palette.load().landings() < 1 || palette.searching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    palette.repaint();

    // One word over the entries, one over the sessions' titles.
    const std::vector<std::string> queries{"meeting no", "session 12"};
    std::vector<double> totals;
    std::vector<double> steps;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& word : queries) {
            for (std::size_t i = 0; i < 2 * word.size(); ++i) {
                const KeyCost cost = timed(
                    palette, [&] { key(palette, word, i); }, [&] { return !palette.searching(); });
                totals.push_back(cost.total);
                steps.push_back(cost.step);
            }
        }
    }

    // Typed faster than the search lands: each key's own step, then the last query's results.
    std::vector<double> fastSteps;
    bool lastShown = true;
    for (int round = 0; round < rounds; ++round) {
        for (const std::string& word : queries) {
            for (std::size_t i = 0; i < word.size(); ++i)
                fastSteps.push_back(timed(
                                        palette, [&] { key(palette, word, i); }, [] { return true; })
                                        .step);
            settle(palette);
            const std::string title = palette.hits().empty() ? std::string() : palette.hits().front().title;
            const bool sessions = word.starts_with("session");
            lastShown = lastShown && !palette.hits().empty() &&
                        (sessions ? title.starts_with("Session 12") : title.find("meeting") != std::string::npos);
            palette.queryField()->clear();
            settle(palette);
        }
    }

    const double slowest = percentile(totals, 1);
    std::printf(
        "history palette over %d entries and %d sessions, %zu keys one at a time: main-thread time per key median "
        "%.1f ms, 90th %.1f ms, slowest %.1f ms; longest step median %.1f ms, slowest %.1f ms\n"
        "%zu keys typed ahead of the search: longest step median %.1f ms, slowest %.1f ms; the last query's results "
        "%s (goal: every key < %.0f ms)\n",
        entryCount, sessionCount, totals.size(), percentile(totals, 0.5), percentile(totals, 0.9), slowest,
        percentile(steps, 0.5), percentile(steps, 1), fastSteps.size(), percentile(fastSteps, 0.5),
        percentile(fastSteps, 1), lastShown ? "shown" : "NOT shown", goalMs);
    MainQueue::install(nullptr);
    return slowest < goalMs && percentile(fastSteps, 1) < goalMs && lastShown ? 0 : 1;
}
