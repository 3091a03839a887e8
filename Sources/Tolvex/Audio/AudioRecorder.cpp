#include "Audio/AudioRecorder.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "Concurrency/BoundedWork.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "Localization/ModelError.hpp"
#include "Platform/PulseConnection.hpp"
#include "Platform/PulseRecordStream.hpp"
#include "Platform/PulseSources.hpp"
#include "Recognition/Dictation.hpp"
#include "State/ExceptionGuard.hpp"
#include "Text/Decimal.hpp"

namespace tolvex {

namespace {

using platform::PulseConnection;
namespace PulseSources = platform::PulseSources;

// Chunks of about 85 ms, as 4096 frames at 48 kHz: the levels keep the pace of a hardware input's buffers.
constexpr std::uint32_t chunkFrames = 4096 * Dictation::sampleRate / 48000;

// A start's deadline is what its caller waits for. This only bounds the lane's own waits, beyond the 30 s after
// which the server library gives up on an unanswered request by itself.
constexpr auto serverLimit = std::chrono::minutes(1);

ModelError noMicInput() { return ModelError::keyed("err.noMicInput"); }

// The source to name when opening the recording: the device UID itself, or none for the server's default, which
// must be a real input (a machine without a microphone must not dictate what its speakers play).
std::optional<std::string> sourceToRecord(PulseConnection& connection, const std::optional<std::string>& deviceUID) {
    const auto sources = PulseSources::list(connection, serverLimit);
    const auto name = deviceUID ? deviceUID : PulseSources::defaultName(connection, serverLimit);
    if (!sources || !name) throw noMicInput();
    const auto found = std::ranges::find(*sources, *name, &PulseSources::Source::name);
    if (found == sources->end() || (!deviceUID && found->monitor)) throw noMicInput();
    return deviceUID;  // the server moves a recording of its default when the default changes
}

// Drops the last reference to a replaced lane on a thread of its own: its queue's destruction joins the queue's
// worker, which neither the caller of a start nor the lane's own work may wait for.
template <class Lane>
void releaseElsewhere(std::shared_ptr<Lane> lane) {
    std::thread([lane = std::move(lane)]() mutable { lane.reset(); }).detach();
}

}  // namespace

struct AudioRecorder::Lane {
    Lane() : queue(std::make_unique<SerialQueue>()) {}
    ~Lane() {
        queue.reset();  // its queued work still runs against this lane
        stream.reset();
        connection.reset();
    }

    std::unique_ptr<PulseConnection> connection;          // none before the first start and after a failed connect
    std::unique_ptr<platform::PulseRecordStream> stream;  // the latest start's recording
    std::atomic<bool> changed = false;                    // the connection must be rebuilt before the next start
    bool ended = false;  // under the recorder's lock: a start that missed its deadline has ended
    std::unique_ptr<SerialQueue> queue;
};

AudioRecorder::AudioRecorder(Clock& clock) : clock_(clock), lane_(std::make_shared<Lane>()) {}

AudioRecorder::~AudioRecorder() {
    std::vector<std::shared_ptr<Lane>> lanes;
    {
        std::lock_guard guard(lock_);
        lanes = std::move(retired_);
        lanes.push_back(std::move(lane_));
    }
    lanes.clear();  // waits for their work, which may still call into this recorder
}

bool AudioRecorder::running() const {
    std::lock_guard guard(lock_);
    return running_;
}

void AudioRecorder::setOnLevel(std::function<void(float)> callback) {
    std::lock_guard guard(lock_);
    onLevel_ = std::move(callback);
}

void AudioRecorder::setOnSamples(std::function<void(std::span<const float>)> callback) {
    std::lock_guard guard(lock_);
    onSamples_ = std::move(callback);
}

bool AudioRecorder::keep() const {
    std::lock_guard guard(lock_);
    return keep_;
}

void AudioRecorder::setKeep(bool keep) {
    std::lock_guard guard(lock_);
    keep_ = keep;
}

void AudioRecorder::setOnInterrupted(std::function<void()> callback) {
    std::lock_guard guard(lock_);
    onInterrupted_ = std::move(callback);
}

void AudioRecorder::start(const std::optional<std::string>& deviceUID, bool keepingSamples) {
    std::shared_ptr<Lane> lane;
    std::int64_t token = 0;
    {
        std::lock_guard guard(lock_);
        running_ = false;
        token = ++tapToken_;
        lane = lane_;
        // Here rather than in the queued body: a stop or a newer start may supersede the body, and the previous
        // recording must not then come back as this one's.
        if (!keepingSamples) samples_.clear();
    }
    Lane* const raw = lane.get();
    try {
        BoundedWork::run(
            *lane->queue, std::chrono::duration<double>(waitForStart),
            [this, raw, deviceUID, token] { startCatching(*raw, deviceUID, token); },
            [this, raw](const BoundedWork::Result<void>&) { lateEnded(*raw); }, clock_);
    } catch (const BoundedWork::TimedOut&) {
        timedOut(lane, token);
        ExceptionGuard::log("the input " + deviceUID.value_or("default") + " did not answer in " +
                            text::shortestDecimal(waitForStart) + " s: left to PulseAudio");
        throw ModelError::keyed("err.micNotAnswering");
    }
}

// The body of a start, on the lane's queue. PulseAudio raises nothing that a catcher could take, so a start makes
// its one attempt as a plain call.
void AudioRecorder::startCatching(Lane& lane, const std::optional<std::string>& deviceUID, std::int64_t token) {
    if (isCurrent(token)) {
        if (engineStartForTesting) {
            engineStartForTesting(deviceUID);
        } else {
            startEngine(lane, deviceUID, token);
        }
    }
    bool current = false;
    {
        std::lock_guard guard(lock_);
        current = tapToken_ == token;
        if (current) running_ = true;
    }
    if (!current) teardown(lane);  // a stop or a newer start came in between
}

void AudioRecorder::startEngine(Lane& lane, const std::optional<std::string>& deviceUID, std::int64_t token) {
    teardown(lane);
    if (lane.connection) {
        bool ready = false;
        {
            PulseConnection::Lock lock(*lane.connection);
            ready = lane.connection->ready();
        }
        if (lane.changed || !ready) lane.connection.reset();
    }
    if (!lane.connection) {
        auto connection = std::make_unique<PulseConnection>();
        if (connection->connect(serverLimit) != 0) throw noMicInput();  // never starts a server
        lane.connection = std::move(connection);
        lane.changed = false;
    }
    const auto source = sourceToRecord(*lane.connection, deviceUID);
    auto stream = std::make_unique<platform::PulseRecordStream>(
        *lane.connection,
        platform::PulseRecordStream::Listener{[this, token](std::span<const float> chunk) { deliver(chunk, token); },
                                              [this, &lane] { interrupted(lane); }});
    const int code = stream->open(source, {Dictation::sampleRate, chunkFrames}, serverLimit);
    if (code != 0) {
        lane.changed = true;
        throw ModelError(PulseConnection::describe(code));
    }
    lane.stream = std::move(stream);
}

// The deadline passed: later starts go to a fresh lane, and the stuck one is kept until its work ends.
void AudioRecorder::timedOut(const std::shared_ptr<Lane>& lane, std::int64_t token) {
    auto fresh = std::make_shared<Lane>();
    std::shared_ptr<Lane> release;
    {
        std::lock_guard guard(lock_);
        if (lane_ == lane) {
            lane_ = std::move(fresh);
            if (lane->ended) {
                release = lane;
            } else {
                retired_.push_back(lane);
            }
        }
        if (tapToken_ == token) {
            ++tapToken_;
            running_ = false;
        }
    }
    if (release) releaseElsewhere(std::move(release));
}

// A start that missed its deadline has ended after all, on its lane's queue: whatever it opened goes.
void AudioRecorder::lateEnded(Lane& lane) {
    teardown(lane);
    std::shared_ptr<Lane> release;
    {
        std::lock_guard guard(lock_);
        lane.ended = true;
        const auto found = std::ranges::find(retired_, &lane, &std::shared_ptr<Lane>::get);
        if (found != retired_.end()) {
            release = std::move(*found);
            retired_.erase(found);
        }
    }
    if (release) releaseElsewhere(std::move(release));
}

// One captured chunk, on the connection's mainloop thread.
void AudioRecorder::deliver(std::span<const float> chunk, std::int64_t token) {
    std::function<void(std::span<const float>)> onSamples;
    std::function<void(float)> onLevel;
    {
        std::lock_guard guard(lock_);
        if (!running_ || tapToken_ != token) return;  // a chunk of a start that was stopped or superseded
        if (keep_) samples_.insert(samples_.end(), chunk.begin(), chunk.end());
        onSamples = onSamples_;
        onLevel = onLevel_;
    }
    if (onSamples) onSamples(chunk);
    if (onLevel) {
        MainQueue::shared()->post(
            [onLevel = std::move(onLevel), level = Dictation::rmsLevel(chunk)] { onLevel(level); });
    }
}

// The recording was moved or ended under the lane, on the connection's mainloop thread.
void AudioRecorder::interrupted(Lane& lane) {
    lane.changed = true;
    std::function<void()> onInterrupted;
    {
        std::lock_guard guard(lock_);
        if (lane_.get() != &lane) return;
        onInterrupted = onInterrupted_;
    }
    if (onInterrupted) MainQueue::shared()->post(std::move(onInterrupted));
}

void AudioRecorder::teardown(Lane& lane) { lane.stream.reset(); }

bool AudioRecorder::isCurrent(std::int64_t token) const {
    std::lock_guard guard(lock_);
    return tapToken_ == token;
}

// On the lane's queue, where its recording is opened and ended.
void AudioRecorder::flush() {
    std::shared_ptr<Lane> lane;
    {
        std::lock_guard guard(lock_);
        if (running_) lane = lane_;
    }
    if (!lane) return;
    lane->queue->sync([raw = lane.get()] {
        if (raw->stream) raw->stream->flush();
    });
}

std::vector<float> AudioRecorder::stop() {
    std::shared_ptr<Lane> lane;
    std::vector<float> kept;
    {
        std::lock_guard guard(lock_);
        if (running_) lane = lane_;
        running_ = false;
        ++tapToken_;
        if (keep_) kept = samples_;
    }
    if (lane) lane->queue->async([raw = lane.get()] { teardown(*raw); });
    return kept;
}

std::size_t AudioRecorder::recordedCount() const {
    std::lock_guard guard(lock_);
    return samples_.size();
}

std::vector<float> AudioRecorder::recordedSamples() const {
    std::lock_guard guard(lock_);
    return samples_;
}

std::vector<float> AudioRecorder::recordedRange(std::size_t lower, std::size_t upper) const {
    std::lock_guard guard(lock_);
    const auto from = std::min(lower, samples_.size());
    const auto to = std::max(from, std::min(upper, samples_.size()));
    return {samples_.begin() + static_cast<std::ptrdiff_t>(from), samples_.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::vector<float> AudioRecorder::lastSamples(std::size_t count) const {
    std::lock_guard guard(lock_);
    const auto from = samples_.size() - std::min(count, samples_.size());
    return {samples_.begin() + static_cast<std::ptrdiff_t>(from), samples_.end()};
}

void AudioRecorder::clearSamples() {
    std::lock_guard guard(lock_);
    samples_.clear();
}

void AudioRecorder::appendSamples(std::span<const float> samples) {
    std::lock_guard guard(lock_);
    samples_.insert(samples_.end(), samples.begin(), samples.end());
}

}  // namespace tolvex
