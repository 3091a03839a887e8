// How fast fieldwatch types characters that no key of the keyboard layout makes, each through a spare keycode lent
// for the moment: from the TYPE command to the moment the other application's field holds the whole text, in
// characters per second (goal: at least 100). fieldwatch runs as built, on the tests' private desktop (Xvfb with
// its session and accessibility buses) against the Qt test application; every run types 250 distinct ideographs,
// emoji and Greek letters, different ones each run, into a fresh field.
//
//   bench_fieldwatch_typing [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.hpp"
#include "FieldwatchHarness.hpp"
#include "Text/Base64.hpp"

namespace {

using namespace tolvex;
using namespace std::chrono_literals;

constexpr double goalPerSecond = 100;
constexpr double typedCharacters = 250;  // as many as charactersOutsideTheLayout gives
bool holdsText(const nlohmann::json& context) { return !context.value("text", "").empty(); }

// Characters per second for one run into a fresh field.
double typingRate(const test::DesktopFixture& desktop, int run) {
    test::TextApp app(desktop, {"--field", "line", "--text", "="});
    test::FieldwatchProcess fieldwatch({"--include-parent"});
    if (!fieldwatch.nextOfType("ready")) throw std::runtime_error("fieldwatch did not start");
    if (!fieldwatch.inspectUntil(holdsText)) throw std::runtime_error("the field cannot be inspected");
    test::DesktopUser user;
    user.focus(app.window());
    const std::string text = test::charactersOutsideTheLayout(run * 151);
    const double ms = bench::milliseconds([&] {
        fieldwatch.send("TYPE:0:" + text::encodeBase64(text));
        if (!app.waitForText("line", "=" + text, 120s)) {
            throw std::runtime_error("the text did not arrive\n" + app.log());
        }
    });
    return typedCharacters / (ms / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    try {
        test::DesktopFixture desktop;
        std::vector<double> rates;
        for (int run = 1; run <= runs; ++run) {
            rates.push_back(typingRate(desktop, run));
            std::printf("run %d: %.1f characters/s\n", run, rates.back());
            std::fflush(stdout);
        }
        const double middle = bench::median(rates);
        std::printf("Median %.1f characters/s: %s the %.0f/s goal.\n", middle,
                    middle >= goalPerSecond ? "meets" : "does NOT meet", goalPerSecond);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_fieldwatch_typing: %s\n", error.what());
        return 1;
    }
    return 0;
}
