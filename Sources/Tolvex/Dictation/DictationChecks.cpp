#include "Dictation/DictationChecks.hpp"

#include <QEventLoop>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Dictation/DictationService.hpp"
#include "Recognition/Dictation.hpp"
#include "SpeechOutput/SpeechWav.hpp"

// Last: Xlib's macros (Status, Bool) would break the Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tolvex {

namespace {

constexpr int stopPolls = 150;
constexpr double stopPoll = 0.2;

// The parts of a comma-separated list that are unsigned 16-bit decimal numbers; empty parts are dropped.
std::vector<std::uint16_t> keyCodes(const std::string& list) {
    std::vector<std::uint16_t> codes;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string_view part(list.data() + start, end - start);
        std::uint16_t code = 0;
        const auto [rest, error] = std::from_chars(part.data(), part.data() + part.size(), code);
        if (!part.empty() && error == std::errc() && rest == part.data() + part.size()) codes.push_back(code);
        start = end + 1;
    }
    return codes;
}

}  // namespace

DictationChecks::DictationChecks(DictationService& service, DictationOverlay& overlay)
    : service_(service), overlay_(overlay) {}

void DictationChecks::spacesCheck() {
    const std::string list = DebugEnvironment::value("TOLVEX_CHECK_SPACE_KEYS").value_or(defaultSpaceKeys);
    const auto codes = keyCodes(list);
    if (codes.size() != 2) {
        say("TOLVEX_CHECK_SPACE_KEYS=<there>,<back>");
        return;
    }
    service_.toggle(std::nullopt);
    pause(1.2);
    say("pill on the first desktop: " + overlay_.debugPill());
    service_.cancel();
    pause(0.5);
    pressWithControl(codes[0]);
    pause(1.5);
    service_.toggle(std::nullopt);
    pause(1.2);
    say("pill on the next desktop: " + overlay_.debugPill());
    service_.cancel();
    pressWithControl(codes[1]);
    pause(1.2);
}

void DictationChecks::startCheck(int cycles) {
    const int count = std::max(cycles, 1);
    for (int cycle = 1; cycle <= count; ++cycle) {
        service_.toggle(std::nullopt);
        pause(1.5);
        say("pill after the hotkey's start " + std::to_string(cycle) + ": " + overlay_.debugPill());
        if (cycle == cycles) {
            service_.cancel();
            return;
        }
        service_.toggle(std::nullopt);
        for (int poll = 0; poll < stopPolls && service_.phase() != DictationService::Phase::idle; ++poll)
            pause(stopPoll);
        say("after the stop " + std::to_string(cycle) + ": " + overlay_.debugPill());
        pause(0.6);
        if (cycle == count) service_.cancel();
    }
}

void DictationChecks::dictate(const std::filesystem::path& file) {
    try {
        samples(file);
    } catch (const std::exception& error) {
        say(std::string("failed: ") + error.what());
        return;
    }
}

std::vector<float> DictationChecks::samples(const std::filesystem::path& file) {
    auto audio = SpeechWav::read(file);
    if (!audio) throw std::runtime_error("The file \"" + file.string() + "\" could not be read as sound.");
    return SpeechWav::resample(std::move(audio->samples), audio->rate, Dictation::sampleRate);
}

void DictationChecks::livePause(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

void DictationChecks::livePrint(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A key that cannot be pressed is skipped; the waits still happen.
void DictationChecks::livePressWithControl(std::uint16_t key) {
    const auto x11 = Hotkey{key, Hotkey::control}.x11();
    ::Display* display = XOpenDisplay(nullptr);
    const auto send = [&](bool down) {
        if (!display || !x11) return;
        const KeyCode control = XKeysymToKeycode(display, 0xffe3);  // Control_L
        if (down) XTestFakeKeyEvent(display, control, True, CurrentTime);
        XTestFakeKeyEvent(display, x11->keycode, down, CurrentTime);
        if (!down) XTestFakeKeyEvent(display, control, False, CurrentTime);
        XFlush(display);
    };
    send(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    send(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    if (display) XCloseDisplay(display);
}

}  // namespace tolvex
