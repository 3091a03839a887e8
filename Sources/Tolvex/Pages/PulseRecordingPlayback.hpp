#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Pages/RecordingPlayer.hpp"

namespace tolvex {

namespace platform {
class PulsePlayer;
}

// One part of a recording played on the sound server's default sink. A speed other than 1 is reached by stretching
// the samples from the current place, at the same pitch, off the main thread; the stream starts once they are ready.
class PulseRecordingPlayback final : public RecordingPlayback {
public:
    // Throws std::invalid_argument for no samples or a rate the sound server cannot take.
    static std::unique_ptr<RecordingPlayback> make(std::vector<float> samples, double rate,
                                                   std::function<void()> ended);
    ~PulseRecordingPlayback() override;

    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double duration() const override;
    bool isPlaying() const override;
    bool play() override;
    void pause() override;
    void stop() override;
    void setRate(double rate) override;

private:
    struct State;

    PulseRecordingPlayback(std::vector<float> samples, double rate, std::function<void()> ended);
    // Plays from place_ at speed_: at once at the normal speed, else once the stretch is ready.
    bool start();
    static bool launch(State& state, std::span<const float> samples);
    void close();

    std::shared_ptr<State> state_;
    std::vector<Task<void>> stretchings_;  // an older one runs out on its own while a newer speed is stretched
};

}  // namespace tolvex
