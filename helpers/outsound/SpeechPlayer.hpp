#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "Platform/PulseConnection.hpp"
#include "outsound/SpeechRing.hpp"

namespace tolvex::outsound {

// Plays the app's speech: a playback stream of 48 kHz mono floats on the default output, fed from the speech
// ring. The stream is corked while there is nothing to say, so that the output device can suspend: it starts
// corked, plays when speech comes, and is corked again once the silence after the speech has filled the
// server's buffer (the speech before it has then been heard). That silence is then dropped and the server's
// requests are left unanswered while corked, so that the next speech, written as it comes, plays at once. When
// the stream cannot be made, or the server ends it, speech is ignored and the speaking state stays false.
class SpeechPlayer {
public:
    static constexpr std::uint32_t rate = 48000;

    explicit SpeechPlayer(platform::PulseConnection& connection);

    // With the lock held: makes the stream and waits up to `limit` until it plays; false (noted in the debug
    // log) when there is no speech.
    bool start(platform::PulseConnection::Duration limit);

    // The stream's index on the server, once it plays (with the lock held).
    std::optional<std::uint32_t> streamIndex() const;

    // From any thread but the mainloop's, without the lock.
    void play(std::span<const float> samples);
    void stop();
    // Whether speech waits, or may still be playing on the server.
    bool speaking() const;

    // With the lock held.
    void close();

private:
    static void onWrite(pa_stream* stream, size_t bytes, void* self);
    static void onStateChange(pa_stream* stream, void* self);
    void fail(int error);
    // With the lock held: answers a request of the server for `bytes`.
    void fill(std::size_t bytes);
    void cork(bool corked);
    void flush();

    platform::PulseConnection& connection_;
    SpeechRing ring_;
    pa_stream* stream_ = nullptr;
    std::atomic<bool> playing_{false};
    std::atomic<bool> corked_{true};  // changed with the lock held
    // With the lock held.
    std::size_t silenceWritten_ = 0;  // bytes of silence written since the last speech
};

}  // namespace tolvex::outsound
