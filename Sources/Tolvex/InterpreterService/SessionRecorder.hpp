#pragma once

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Concurrency/SerialQueue.hpp"
#include "Storage/SegmentedAudioWriter.hpp"

namespace tolvex {

// The recordings of one interpreter session: the heard track (levelled, 16 kHz) and the translation track (the
// voice as played, halved to 24 kHz), each as AAC parts beside the session file. The translation track is padded
// with silence so that it runs in time with the heard track: heard sample h lines up with translation sample
// h × 3 / 2. Called on the main thread; every file write happens in order on the recorder's own queue, and only
// `close` and `voiceFile` wait for it.
class SessionRecorder {
public:
    static constexpr double heardRate = 16000;
    static constexpr double voiceRate = 24000;
    static constexpr std::size_t voiceChunk = 48000;  // the most translation samples written at once

    // Told, on the main thread, what made a heard write fail.
    using OnFailed = std::function<void(const std::exception_ptr& error)>;

    // Opens the heard track's first part at `url`; throws what the writer throws. A microphone's audio has its low
    // rumble cut before it is levelled.
    SessionRecorder(std::string sessionId, const std::filesystem::path& url, bool microphone, OnFailed onFailed,
                    double partSeconds = SegmentedAudioWriter::defaultSegmentSeconds);
    // Closes both tracks without their held tail or the translation still waiting.
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    const std::string& sessionId() const { return sessionId_; }

    // Heard samples at 16 kHz.
    void append(std::span<const float> samples);
    // A stretch of heard samples not to be kept (the interpreter's own voice could be in it): written as silence.
    void skip(std::size_t count);
    // Translation samples at 48 kHz, as they were played.
    void voice(std::span<const float> samples);
    // The translation playing was cut short: what of it is not written yet is dropped.
    void interruptVoice();
    // Finishes both tracks; the translation track ends where the heard track ends.
    void close();
    // The heard part being written, when that track is open.
    std::optional<std::filesystem::path> heardFile();
    // The translation part being written, when that track is open.
    std::optional<std::filesystem::path> voiceFile();

    // 48 kHz to 24 kHz: each output sample weighs its input pair and the neighbours ¼, ½, ¼. A block of fewer than
    // three samples stays as it is.
    static std::vector<float> halved(std::span<const float> samples);

    struct Tracks;  // internal: what only the queue touches

private:
    const std::string sessionId_;
    std::shared_ptr<Tracks> tracks_;
    SerialQueue queue_;  // declared last: it finishes its jobs before the tracks go
};

}  // namespace tolvex
