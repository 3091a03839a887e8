#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Platform/PulseConnection.hpp"

namespace tolvex::platform {

// One buffer of mono 32-bit float samples played once on the sound server's default sink, over a connection of its
// own. Its end comes on the connection's mainloop thread with the mainloop lock held: it must be short and must not
// call into the player.
class PulsePlayer {
public:
    PulsePlayer() = default;
    ~PulsePlayer();
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    // Without the lock. Connects, starts playing `samples` at `rate` and waits until the playback runs, the server
    // refuses it or `limit` passes. Answers 0, or the client library's error code. `ended` runs once when every
    // sample has been played, never after close(). Call once.
    int play(std::span<const float> samples, std::uint32_t rate, std::function<void()> ended,
             PulseConnection::Duration limit);

    // Started and neither played out nor closed. Any thread.
    bool playing() const { return playing_; }

    // Without the lock. Holds the playback where it is, or lets it go on; a held playback does not end.
    void setPaused(bool paused);

    // Without the lock. Seconds of the buffer the sink has played so far; 0 before the server has told.
    double playedSeconds();

    // Without the lock. Stops at once; nothing is told afterwards.
    void close();

private:
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onStateChange(pa_stream* stream, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
    void release();  // requires the lock

    PulseConnection connection_;
    pa_stream* stream_ = nullptr;
    std::vector<float> samples_;
    std::size_t written_ = 0;  // samples handed to the server
    std::function<void()> ended_;
    std::atomic<bool> playing_ = false;
};

}  // namespace tolvex::platform
