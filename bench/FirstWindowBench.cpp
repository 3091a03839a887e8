// The time from a start of the shipped program on a fresh profile to its first window on screen (the welcome), on a
// private X display with its session bus and a Secret Service (gnome-keyring) on it, over 5 starts of each desktop:
// with a tray (trayer) and the keyring unlocked; without a tray; and with a keyring that starts together with the app.
// Goals: 1 s with a tray and an unlocked keyring, 2 s otherwise.
//
//   bench_first_window
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int starts = 5;

struct Desktop {
    const char* name;
    bool tray;
    bool keyringFirst;  // the keyring is up before the app starts; else both start at once
    double goalSeconds;
};

// gnome-keyring with its login keyring unlocked, in the session's home, on the session's bus.
std::unique_ptr<test::ChildProcess> startKeyring(const test::DesktopFixture& desktop) {
    const fs::path password = desktop.folder() / "password";
    std::ofstream(password) << "tolvex-bench-password";
    return std::make_unique<test::ChildProcess>(
        "sh",
        std::vector<std::string>{"-c", "exec gnome-keyring-daemon --foreground --unlock --components=secrets < \"$1\"",
                                 "sh", password.string()});
}

bool keyringOnTheBus() {
    test::ChildProcess wait("gdbus", {"wait", "--session", "--timeout", "10", "org.freedesktop.secrets"});
    return wait.wait() == 0;
}

bool welcomeShown(const fs::path& listing) {
    test::ChildProcess search("xdotool", {"search", "--onlyvisible", "--name", "^Tolvex$"}, {.output = listing});
    return search.wait() == 0 && fs::file_size(listing) > 0;
}

// Seconds from the start to the first window on screen; none when none came within 30 s.
std::optional<double> oneStart(const Desktop& kind) {
    test::DesktopFixture desktop;
    std::unique_ptr<test::ChildProcess> tray;
    if (kind.tray) tray = std::make_unique<test::ChildProcess>("trayer", std::vector<std::string>{"--edge", "top"});
    std::unique_ptr<test::ChildProcess> keyring;
    if (kind.keyringFirst) {
        keyring = startKeyring(desktop);
        if (!keyringOnTheBus()) return std::nullopt;
    }
    // Let the tray take its selection before the app looks for it.
    std::this_thread::sleep_for(500ms);
    const fs::path listing = desktop.folder() / "windows.txt";
    const auto started = Clock::now();
    test::ChildProcess app(test::buildDir() / "bin" / "tolvex_shipped", {},
                           {.environment = {{"QT_QPA_PLATFORM", "xcb"}}, .output = desktop.folder() / "app.txt"});
    if (!kind.keyringFirst) keyring = startKeyring(desktop);
    while (!welcomeShown(listing)) {
        if (Clock::now() - started > 30s || !app.running()) return std::nullopt;
    }
    return std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

int main() {
    const std::vector<Desktop> desktops{{"tray, keyring unlocked", true, true, 1.0},
                                        {"no tray, keyring unlocked", false, true, 2.0},
                                        {"tray, keyring starting with the app", true, false, 2.0}};
    bool met = true;
    for (const auto& kind : desktops) {
        std::vector<double> seconds;
        for (int start = 0; start < starts; ++start) {
            const auto took = oneStart(kind);
            if (!took) {
                std::printf("%-38s start %d: no window within 30 s\n", kind.name, start + 1);
                met = false;
                continue;
            }
            seconds.push_back(*took);
        }
        if (seconds.empty()) continue;
        std::sort(seconds.begin(), seconds.end());
        std::printf("%-38s", kind.name);
        for (const double s : seconds) std::printf(" %.2f", s);
        const double worst = seconds.back();
        std::printf("  median %.2f s, slowest %.2f s (goal %.0f s)\n", seconds[seconds.size() / 2], worst,
                    kind.goalSeconds);
        met = met && worst <= kind.goalSeconds;
    }
    return met ? 0 : 1;
}
