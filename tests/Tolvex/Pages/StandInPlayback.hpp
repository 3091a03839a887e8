#pragma once

#include <functional>
#include <memory>

#include "Pages/RecordingPlayer.hpp"

namespace tolvex::test {

// What the stand-in playback of one part does, kept after the player lets go of it.
struct Sound {
    double time = 0;
    double duration = 0;
    double rate = 1;
    bool playing = false;
    bool stopped = false;
    bool refuses = false;  // play() fails, as with a sound server that takes no stream
    std::function<void()> ended;

    void playOut() {
        time = duration;
        playing = false;
        ended();
    }
};

class StandInPlayback final : public RecordingPlayback {
public:
    explicit StandInPlayback(std::shared_ptr<Sound> sound) : sound_(std::move(sound)) {}
    double currentTime() const override { return sound_->time; }
    void setCurrentTime(double seconds) override { sound_->time = seconds; }
    double duration() const override { return sound_->duration; }
    bool isPlaying() const override { return sound_->playing; }
    bool play() override { return sound_->playing = !sound_->refuses; }
    void pause() override { sound_->playing = false; }
    void stop() override {
        sound_->playing = false;
        sound_->stopped = true;
    }
    void setRate(double rate) override { sound_->rate = rate; }

private:
    std::shared_ptr<Sound> sound_;
};

}  // namespace tolvex::test
