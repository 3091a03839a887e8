/*
 * Writes one long recording as a row of AAC files of limited length. write() fills the open part
 * and moves on to the next at the limit; a null file in the state means closed, whether by close()
 * or by a failure, and later samples are then ignored. The state is shared so that the registry
 * can hold it weakly and closeAll() can finish the writers that still live. Each state has its own
 * lock, separate from the registry's.
 */
#include "Storage/SegmentedAudioWriter.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "App/PendingLog.hpp"
#include "Storage/AacFileWriter.hpp"
#include "Storage/InterpreterSessionStore.hpp"

namespace tolvex {

struct SegmentedAudioWriter::State {
    std::mutex lock;
    std::filesystem::path first;
    int sampleRate = 0;
    int bitRate = 0;
    std::int64_t segmentFrames = 1;
    std::unique_ptr<AacFileWriter> file;
    std::filesystem::path current;
    std::int64_t part = 1;
    std::int64_t written = 0;

    // Finishes the open part for close() and closeAll(), which report nothing but the log's line, written once the
    // lock is released.
    void closeQuietly(PendingLog& log) {
        // The caller holds the lock. The file is dropped even when finish() throws, so a second
        // close does nothing.
        if (!file) return;
        try {
            file->finish();
        } catch (const std::exception& error) {
            log.error(std::string("cannot finish a recording part: ") + error.what());
        }
        file.reset();
    }

    void moveToNextPart() {
        // Taking the file out first leaves the writer closed if finishing this part or opening the
        // next one throws. The caller holds the lock.
        std::unique_ptr<AacFileWriter> full = std::move(file);
        full->finish();
        part += 1;
        written = 0;
        current = InterpreterSessionStore::recordingPart(part, first);
        file = std::make_unique<AacFileWriter>(current, sampleRate, bitRate);
    }
};

namespace {

// Every writer that was made, held weakly; dead entries go when a writer is made and in closeAll().
struct Registry {
    std::mutex lock;
    std::vector<std::weak_ptr<SegmentedAudioWriter::State>> value;
};

Registry& registry() {
    static Registry shared;
    return shared;
}

void dropDeadEntries(Registry& registry) {
    std::erase_if(registry.value, [](const auto& entry) { return entry.expired(); });
}

// AAC takes whole sample rates only.
int wholeSampleRate(double sampleRate) {
    // The range is tested before the cast, which is undefined for values an int cannot hold; NaN
    // fails the negated test, and 44,100.5 fails the floor test.
    if (!(sampleRate >= 1 && sampleRate <= INT_MAX) || std::floor(sampleRate) != sampleRate ||
        !AacFileWriter::supports(static_cast<int>(sampleRate))) {
        throw std::system_error(ENOTSUP, std::generic_category(),
                                "unsupported sample rate " + std::to_string(sampleRate) + " for AAC");
    }
    return static_cast<int>(sampleRate);
}

std::int64_t framesPerSegment(double segmentSeconds, double sampleRate) {
    const double frames = std::trunc(segmentSeconds * sampleRate);
    // At least 1 frame, because with 0 write() would find no room in any part and loop forever.
    if (!(frames >= 1)) return 1;  // NaN too
    // 9.0e18 lies just below 2^63, so larger values are capped before the cast could overflow.
    return frames >= 9.0e18 ? INT64_MAX : static_cast<std::int64_t>(frames);
}

}  // namespace

SegmentedAudioWriter::SegmentedAudioWriter(std::filesystem::path first, double sampleRate, int bitRate,
                                           double segmentSeconds)
    : state_(std::make_shared<State>()) {
    State& state = *state_;
    state.sampleRate = wholeSampleRate(sampleRate);
    state.bitRate = bitRate;
    state.segmentFrames = framesPerSegment(segmentSeconds, sampleRate);
    state.first = std::move(first);
    state.current = state.first;
    state.file = std::make_unique<AacFileWriter>(state.first, state.sampleRate, bitRate);

    // Registered last: when the rate is refused or the file cannot be opened, the constructor
    // throws and the registry is untouched.
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    dropDeadEntries(shared);
    shared.value.push_back(state_);
}

SegmentedAudioWriter::~SegmentedAudioWriter() { close(); }

void SegmentedAudioWriter::write(std::span<const float> samples) {
    State& state = *state_;
    std::lock_guard guard(state.lock);
    while (!samples.empty() && state.file) {
        // With a limit of 8,000 frames and 7,000 written, a block of 3,000 puts 1,000 in this part
        // and 2,000 in the next. A part that is exactly full is finished at once, before more
        // samples come.
        const auto room = static_cast<std::size_t>(
            std::min<std::int64_t>(state.segmentFrames - state.written, static_cast<std::int64_t>(samples.size())));
        try {
            state.file->append(samples.first(room));
            state.written += static_cast<std::int64_t>(room);
            samples = samples.subspan(room);
            if (state.written >= state.segmentFrames) state.moveToNextPart();
        } catch (...) {
            // The writer stays closed after a failure: the caller sees the exception once, and
            // later writes do nothing.
            state.file.reset();
            throw;
        }
    }
}

void SegmentedAudioWriter::close() {
    // Declared before the guard and so destroyed after it, when the lock is already free.
    PendingLog log("recording");
    std::lock_guard guard(state_->lock);
    state_->closeQuietly(log);
}

bool SegmentedAudioWriter::isOpen() const {
    std::lock_guard guard(state_->lock);
    return state_->file != nullptr;
}

std::filesystem::path SegmentedAudioWriter::url() const {
    std::lock_guard guard(state_->lock);
    return state_->current;
}

void SegmentedAudioWriter::closeAll() {
    // Strong references are gathered under the registry's lock and the files finished after it is
    // released, so slow finishing does not hold up the making of new writers. They also keep a
    // state alive if its writer is destroyed meanwhile; whichever close comes second finds no
    // file.
    std::vector<std::shared_ptr<State>> writers;
    {
        Registry& shared = registry();
        std::lock_guard guard(shared.lock);
        dropDeadEntries(shared);
        for (const auto& entry : shared.value) {
            if (auto writer = entry.lock()) writers.push_back(std::move(writer));
        }
    }
    for (const auto& writer : writers) {
        PendingLog log("recording");
        std::lock_guard guard(writer->lock);
        writer->closeQuietly(log);
    }
}

}  // namespace tolvex
