#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "Dictation/DictationService.hpp"

namespace tolvex {

class DictationOverlay;
class WhisperServer;

// The dictation's development self-checks: they drive the real service without a person at the keyboard and print
// what they see as lines that begin "[dictation] " on standard output. Main thread; their waits let the app run.
class DictationChecks {
public:
    static constexpr const char* defaultSpaceKeys = "123,124";
    // Feeding a sound as a live recording: a tenth of a second at a time at real-time pace, else a second, with
    // a tenth of a second between the steps.
    static constexpr std::size_t realtimeStep = 1600;
    static constexpr std::size_t quickStep = 16000;
    static constexpr double stepPause = 0.1;

    DictationChecks(DictationService& service, DictationOverlay& overlay);

    // Waits `seconds` while the app goes on (a local event loop).
    std::function<void(double seconds)> pause = livePause;
    // Lets the app go on until `done` holds.
    std::function<void(const std::function<bool()>& done)> runUntil = liveRunUntil;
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
    // Dictates a sound file into the main window and times the recognition. Under TOLVEX_DICTATE_LIVE the sound
    // is fed to the microphone capture in steps while the recording's loops run ("realtime": at real-time pace,
    // with a line for each new draft); otherwise whisper-cli and whisper-server are timed on the whole sound
    // first, and the sound then goes to the final transcription in one piece.
    void dictate(const std::filesystem::path& file);

    // A sound file as 16 kHz mono samples, its first channel. Throws std::runtime_error when it cannot be read.
    static std::vector<float> samples(const std::filesystem::path& file);

    static void livePause(double seconds);
    static void liveRunUntil(const std::function<bool()>& done);
    static void livePrint(const std::string& line);
    static void livePressWithControl(std::uint16_t key);

private:
    void say(const std::string& text) { print("[dictation] " + text); }
    void failed(const std::exception& error);
    bool compareEngines(const std::vector<float>& sound, const DictationRecognition::Languages& languages);
    void timeServer(WhisperServer& server, const std::vector<float>& sound,
                    const DictationRecognition::Languages& languages);
    void dictateLive(std::span<const float> sound, bool realtime);
    void dictateWhole(std::vector<float> sound);
    void finish(std::vector<float> sound);
    template <class T>
    T onWorker(std::function<T(std::stop_token stop)> work);

    DictationService& service_;
    DictationOverlay& overlay_;
};

}  // namespace tolvex
