#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolvex {

class DictationOverlay;
class DictationService;

// The dictation's development self-checks: they drive the real service without a person at the keyboard and print
// what they see as lines that begin "[dictation] " on standard output. Main thread; their waits let the app run.
class DictationChecks {
public:
    static constexpr const char* defaultSpaceKeys = "123,124";

    DictationChecks(DictationService& service, DictationOverlay& overlay);

    // Waits `seconds` while the app goes on (a local event loop).
    std::function<void(double seconds)> pause = livePause;
    // One line of output.
    std::function<void(const std::string& line)> print = livePrint;
    // Presses and releases a key (a code of the hotkey key table) with Control, through XTest.
    std::function<void(std::uint16_t key)> pressWithControl = livePressWithControl;

    // Starts dictation, switches to the next desktop with Control and the first key of TOLVEX_CHECK_SPACE_KEYS,
    // starts again there and describes the pill each time; then switches back with the second key.
    void spacesCheck();
    // Starts and stops dictation `cycles` times (at least once), describing the pill after each start and stop; the
    // last cycle ends with a cancel right after its start.
    void startCheck(int cycles);
    // Dictates a sound file: reads it and prints a failed line when it cannot.
    void dictate(const std::filesystem::path& file);

    // A sound file as 16 kHz mono samples, its first channel. Throws std::runtime_error when it cannot be read.
    static std::vector<float> samples(const std::filesystem::path& file);

    static void livePause(double seconds);
    static void livePrint(const std::string& line);
    static void livePressWithControl(std::uint16_t key);

private:
    void say(const std::string& text) { print("[dictation] " + text); }

    DictationService& service_;
    DictationOverlay& overlay_;
};

}  // namespace tolvex
