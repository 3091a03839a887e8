// The spoken word lit in turn over every word of a long line, as the voice moves on: one view 700 wide offscreen, at
// the transcript's 18 points, each word lit and painted before the next. Measured on the main thread: the mean cost
// per word (lighting it and painting the lines it left and reached) and the longest single step (a new page of the
// line, laid out). Lines of 10 kB and 1 MB. Goal: under 1 ms a word, and the megabyte's mean at most twice the 10 kB
// line's. Also prints how long a page of the line (the kit text's cap) takes to lay out at that width, which is what
// sets the cap.
//
//   bench_spoken_words [words of the megabyte to light, all when not given]
#include <QApplication>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "BenchSupport.hpp"
#include "InterpreterKit/SpokenWords.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/TextCap.hpp"
#include "OffscreenApp.hpp"
#include "SpeechOutput/SpeechTextShownWords.hpp"

namespace {

using namespace tolvex;

constexpr double goalMs = 1;
constexpr double goalRatio = 2;

std::string repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

struct Cost {
    double meanMs = 0;
    double lightingMs = 0;  // of the mean: lighting the word, before painting
    double longestMs = 0;
    int words = 0;
    int paints = 0;
};

// Counts the paint events the view gets, so that the figures are known to include painting.
class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Lights every word (white space is never lit) up to `most` of them, painting each.
Cost lightEveryWord(const std::string& line, int most) {
    SpokenWords view;
    view.resize(700, 400);
    view.show();
    const QFont font = kit::font(18);
    const auto tokens = SpokenWords::Tokens::of(SpeechText::splitShownWords(line, "de"));
    view.setWords(tokens, -1, font, false);
    // Until the window is on the (offscreen) screen and painted once.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
         std::chrono::steady_clock::now() < until;)
        QApplication::processEvents();
    PaintCount painted;
    view.installEventFilter(&painted);
    Cost cost;
    double total = 0;
    double lighting = 0;
    for (int i = 0; i < int(tokens->tokens.size()) && cost.words < most; ++i) {
        if (!SpeechText::isWordToken(tokens->tokens[i])) continue;
        const double lit = bench::milliseconds([&] { view.setWords(tokens, i, font, false); });
        // Paints what the light moved over, as the app's event loop would.
        const double ms = lit + bench::milliseconds([] { QApplication::processEvents(); });
        lighting += lit;
        total += ms;
        cost.longestMs = std::max(cost.longestMs, ms);
        ++cost.words;
    }
    cost.meanMs = total / std::max(cost.words, 1);
    cost.lightingMs = lighting / std::max(cost.words, 1);
    cost.paints = painted.paints;
    return cost;
}

// Laying out one page's worth of the line at the view's width in a new document, as a new page is: the median of 20.
double pageLayoutMs(const std::string& line) {
    const QString page = QString::fromStdString(line).left(TextCap::limit);
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
        QTextDocument document;
        document.setDefaultFont(kit::font(18));
        document.setPlainText(page);
        const double ms = bench::milliseconds([&] {
            document.setTextWidth(700);
            document.size();
        });
        if (i > 0) times.push_back(ms);  // the first also loads the font
    }
    return bench::median(times);
}

std::string machine() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string row;
    while (std::getline(cpuinfo, row))
        if (row.starts_with("model name")) return row.substr(row.find(':') + 2);
    return "unknown processor";
}

std::string load() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::OffscreenApp application(argc, argv);
    const int most = argc > 1 ? std::max(1, std::atoi(argv[1])) : std::numeric_limits<int>::max();
    const std::string sentence = "Das ist ein sehr langer Satz. ";
    std::printf("%s, %u threads, load %s\n", machine().c_str(), std::thread::hardware_concurrency(), load().c_str());
    std::printf("a page of %d units lays out in %.2f ms at 700 px\n", TextCap::limit,
                pageLayoutMs(repeated(sentence, 10'000)));
    const Cost small = lightEveryWord(repeated(sentence, 10'000), most);
    const Cost large = lightEveryWord(repeated(sentence, 1'000'000), most);
    const double ratio = large.meanMs / small.meanMs;
    for (const auto& [name, cost] : {std::pair{"10 kB", small}, std::pair{"1 MB", large}})
        std::printf(
            "%s line: %d words lit and painted (%d paints), %.3f ms a word (%.3f ms of it lighting), "
            "longest step %.1f ms\n",
            name, cost.words, cost.paints, cost.meanMs, cost.lightingMs, cost.longestMs);
    std::printf("1 MB against 10 kB: %.2f times (goal <= %.0f), a word under %.0f ms: %s\n", ratio, goalRatio, goalMs,
                large.meanMs < goalMs ? "yes" : "no");
    MainQueue::install(nullptr);
    return large.meanMs < goalMs && ratio <= goalRatio ? 0 : 1;
}
