// The app at rest after one on-demand check, as bench/app-idle measures it at rest after its start: the app runs as
// installed on a private X display with its session and accessibility buses and a tray (trayer), signed in to an
// account whose cloud model is a chat stand-in on 127.0.0.1. The user presses the proofreading hotkey (Ctrl+Alt+P)
// in the test text application's field, the check's card shows the correction and Escape dismisses it; after the
// same 5 s of settling as at the start, the app's resident memory and the CPU it uses over the seconds asked (30 by
// default) are printed, the tray's load sampling included. Goal: under 0.1 % of one core, as after a plain start.
//
//   bench_app_idle_after_check [seconds]   (bench/app-idle --after-check [seconds] runs it)
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AccessibilityBus.hpp"
#include "support/AccessibleTree.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/DisplayClient.hpp"
#include "support/EndedAsByTheSession.hpp"
#include "support/FakeChatServer.hpp"
#include "support/InstalledApp.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/TextApp.hpp"

namespace {

using namespace tolvex;
using namespace std::chrono_literals;

constexpr double goalPercent = 0.1;
const std::string sentence = "she have two apple";
const std::string corrected = "she has two apples";

// The CPU time the process has used, user and system, in clock ticks: fields 14 and 15 of its stat, counted from
// the state (field 3) that follows the command name, which may hold spaces.
long cpuTicks(pid_t pid) {
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) throw std::runtime_error("the app is gone");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int number = 3; number < 14; ++number) fields >> field;
    long user = 0;
    long system = 0;
    fields >> user >> system;
    return user + system;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return 0;
}

class Bench {
public:
    Bench() : installed_(desktop_.folder(), 1) {
        cloud_.respond([](const nlohmann::json&) { return test::FakeChatServer::Answer::text({corrected}); });
        const auto data = desktop_.folder() / "data" / "Tolvex";
        std::filesystem::create_directories(data);
        std::ofstream(data / "config.json") << R"({"welcomeDone": true, "targetLanguage": "en"})";
        platform::AccessibilityBus::setEnabled(true);
    }

    // Starts the app signed in to the stand-in cloud and waits until its icon sits in the tray.
    void start() {
        const test::ChildProcess::Options options{.environment = {{"QT_QPA_PLATFORM", "xcb"},
                                                                  {"TOLVEX_ACCOUNT", "tester@example.org"},
                                                                  {"TOLVEX_SERVICE_URL", cloud_.rootUrl()}},
                                                  .output = appOutput()};
        app_.emplace(installed_.program(), std::vector<std::string>{}, options);
        ending_.emplace(*app_);
        if (!test::waitFor([&] { return inTray(); }, 20s)) throw failure("the app did not show its icon");
    }

    // The hotkey in the field until the check asks the cloud, its card, and Escape.
    void checkOnce() {
        // The app binds its hotkey and starts fieldwatch once it is up: press until a check asks.
        const bool asked = test::waitFor(
            [&] {
                client_.pressKeys({XK_Control_L, XK_Alt_L, XK_p});
                return test::waitFor([&] { return !cloud_.chatBodies().empty(); }, 3s);
            },
            60s);
        if (!asked) throw failure("the hotkey asked for no check\n" + field_.log());
        // The card is known by its Accept button.
        const auto cardShows = [&] { return test::accessibleFrame(app_->pid(), "Accept").has_value(); };
        if (!test::waitFor(cardShows, 20s)) throw failure("the check showed no card");
        std::this_thread::sleep_for(500ms);  // a person reads the card first
        client_.pressKeys({XK_Escape});
        if (!test::waitFor([&] { return !cardShows(); }, 20s)) throw failure("Escape left the card");
    }

    void measure(int seconds) {
        std::this_thread::sleep_for(5s);
        const long resident = residentKilobytes(app_->pid());
        const long before = cpuTicks(app_->pid());
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        const long used = cpuTicks(app_->pid()) - before;
        const double percent = 100.0 * double(used) / double(::sysconf(_SC_CLK_TCK)) / seconds;
        std::printf("RSS after one check: %ld MB\n", resident / 1024);
        std::printf("CPU while idle over %d s after one check: %.2f %% of one core (goal: under %.1f %%): %s\n",
                    seconds, percent, goalPercent, percent < goalPercent ? "met" : "NOT met");
        ::kill(app_->pid(), SIGTERM);
        std::printf("ended with %d after SIGTERM\n", app_->wait());
    }

private:
    bool inTray() const {
        const auto listing = desktop_.folder() / "windows.txt";
        test::ChildProcess("xwininfo", {"-root", "-tree"}, {.environment = {}, .output = listing}).wait();
        return test::readFile(listing).find("(\"tolvex\" \"Tolvex\")") != std::string::npos;
    }
    std::filesystem::path appOutput() const { return desktop_.folder() / "app.txt"; }
    std::runtime_error failure(const std::string& what) const {
        return std::runtime_error(what + "\n" + test::readFile(appOutput()));
    }

    test::DesktopFixture desktop_;
    test::ChildProcess tray_{"trayer", {"--edge", "top", "--align", "right", "--widthtype", "request"}};
    test::FakeChatServer cloud_{"/model/v1"};
    test::InstalledApp installed_;
    test::TextApp field_{desktop_, {"--field", "line", "--text", sentence}};
    test::DisplayClient client_{desktop_.display()};
    std::optional<test::ChildProcess> app_;
    std::optional<test::EndedAsByTheSession> ending_;
};

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    try {
        Bench bench;
        bench.start();
        bench.checkOnce();
        bench.measure(seconds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_app_idle_after_check: %s\n", error.what());
        return 1;
    }
    return 0;
}
