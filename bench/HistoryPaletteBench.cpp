// One keystroke in the history palette over a full history (2,000 entries, the store's cap) and 10,000 saved
// sessions, offscreen: the six searches (the hits and the five chip counts), the rows made anew and the panel
// painted. Measured: the median and the slowest of the keystrokes typing a query and deleting it again. Goal: a
// median under 50 ms.
//
//   bench_history_palette [rounds]
#include <QApplication>
#include <QLineEdit>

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

constexpr double goalMs = 50;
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
    HistoryPalette palette(state, &window);
    palette.setGeometry(window.rect());
    window.show();
    while (palette.load().landings() < 1) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    palette.repaint();

    const std::string query = "meeting no";
    std::vector<double> keystrokes;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < 2 * query.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (i < query.size()) {
                palette.queryField()->insert(QString(QChar(query[i])));
            } else {
                palette.queryField()->backspace();
            }
            palette.repaint();
            keystrokes.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    const double median = keystrokes[keystrokes.size() / 2];
    std::printf(
        "history palette over %d entries and %d sessions, %zu keystrokes: median %.1f ms, slowest %.1f ms "
        "(goal: median < %.0f ms)\n",
        entryCount, sessionCount, keystrokes.size(), median, keystrokes.back(), goalMs);
    MainQueue::install(nullptr);
    return median < goalMs ? 0 : 1;
}
