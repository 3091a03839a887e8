#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"
#include "Storage/RecordingDecoder.hpp"

namespace tolvex {

class InterpreterSessionStore;

// One continuous recording of a session as the player sees it: its part files cut into stretches of at most 180 s,
// played one after another as one timeline.
struct SessionRecording {
    std::filesystem::path url;  // the first part's file; identifies the recording
    std::vector<RecordingDecoder::Stretch> parts;
    std::vector<double> durations;  // seconds of each part
    std::optional<Clock::Date> start;
    double duration = 0;

    bool operator==(const SessionRecording&) const = default;
};

// The sound of one part, ready to play. Used on the main thread only.
class RecordingPlayback {
public:
    virtual ~RecordingPlayback() = default;

    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool play() = 0;  // answers whether it started
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setRate(double rate) = 0;  // speed factor, at the same pitch
};

// Replays a session's heard audio or spoken translation at any place and speed, decoding only the part about to
// play, off the main thread. Lives on the main thread and is held by a shared_ptr, so late work can tell it is gone.
class RecordingPlayer : public std::enable_shared_from_this<RecordingPlayer> {
public:
    using Decode =
        std::function<std::optional<RecordingDecoder::Decoded>(const RecordingDecoder::Stretch&, std::stop_token)>;
    // The playback of decoded samples at their sample rate; `ended` is run once, from any thread, when the part has
    // played out. Throws when it cannot be made.
    using MakePlayback = std::function<std::unique_ptr<RecordingPlayback>(std::vector<float> samples, double rate,
                                                                          std::function<void()> ended)>;
    using Infos =
        std::function<std::vector<std::optional<RecordingDecoder::Info>>(const std::vector<std::filesystem::path>&)>;

    struct Seams {
        Decode decode = defaultDecode;
        MakePlayback makePlayback;  // the sound server's playback when empty
        Clock* clock = &Clock::real();
        // Runs a decoding off the main thread; a task of the player's own when empty.
        std::function<void(std::function<void()>)> background;
    };

    static std::shared_ptr<RecordingPlayer> make();
    static std::shared_ptr<RecordingPlayer> make(Seams seams);
    ~RecordingPlayer();
    RecordingPlayer(const RecordingPlayer&) = delete;
    RecordingPlayer& operator=(const RecordingPlayer&) = delete;

    // The play/pause button: loads `recording` when it is not the loaded one, else plays or pauses it.
    void toggle(const SessionRecording& recording);
    // Moves to `seconds` from the recording's start, loading it when needed; starts playing when `play`.
    void seek(const SessionRecording& recording, double seconds, bool play);
    // Unloads the recording and goes idle; the rate stays.
    void stop();

    const std::optional<std::filesystem::path>& current() const { return current_; }
    bool isPlaying() const { return isPlaying_; }
    double position() const { return position_; }
    double rate() const { return rate_; }
    void setRate(double rate);

    // Run on the main thread after current, isPlaying, position or rate really changed.
    std::function<void()> changed;

    // The session's recordings of one kind in recording order, leaving out `except` (a file the recorder still
    // writes) and every file the helper cannot describe. Blocks: call off the main thread.
    static std::vector<SessionRecording> load(const InterpreterSessionStore& store, const std::string& id,
                                              const std::optional<std::filesystem::path>& except, bool voice,
                                              const Infos& infos = defaultInfos);

    static std::optional<RecordingDecoder::Decoded> defaultDecode(const RecordingDecoder::Stretch& part,
                                                                  std::stop_token stop);
    static std::vector<std::optional<RecordingDecoder::Info>> defaultInfos(
        const std::vector<std::filesystem::path>& files);

private:
    explicit RecordingPlayer(Seams seams);

    struct Decoding {
        std::stop_source stop;
        Task<void> task;
    };

    void pause();
    void resume();
    // Decodes part k off the main thread and, back on it, opens it at `at` seconds unless the generation moved on;
    // `then` learns whether it opened. Never starts playing.
    void open(int k, double at, std::uint64_t generation, std::function<void(RecordingPlayer&, bool)> then);
    bool opened(int k, double at, std::uint64_t generation, std::optional<RecordingDecoder::Decoded> decoded);
    double offset(int k) const;
    void partEnded(std::uint64_t playback);
    void finished();
    void startTicking();
    void stopTicking();
    void tick();
    void setCurrent(std::optional<std::filesystem::path> url);
    void setPlaying(bool playing);
    void setPosition(double position);
    void notify();

    Seams seams_;
    std::optional<std::filesystem::path> current_;
    bool isPlaying_ = false;
    double position_ = 0;
    double rate_ = 1;
    std::unique_ptr<RecordingPlayback> player_;
    std::uint64_t playbackNumber_ = 0;  // the open playback's number, so a late end of an older one is ignored
    std::optional<SessionRecording> recording_;
    int part_ = 0;
    std::uint64_t generation_ = 0;
    std::stop_source opening_;
    std::list<Decoding> decodings_;
    Task<void> ticker_;
};

}  // namespace tolvex
