#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace tolvex {

// Writes one mono recording as AAC part files of a fixed number of samples each (the last may be
// shorter): the caller names the first part <start>.m4a, later parts are <start>-2.m4a,
// <start>-3.m4a, … beside it. A part is closed as soon as it is full and the next one opened, so a
// part can exist empty. Every writer is listed, weakly, in one process-wide registry so that
// closeAll() can finish all recordings before the app goes down. Safe from any thread.
class SegmentedAudioWriter {
public:
    static constexpr double defaultSegmentSeconds = 180.0;

    // Creates and opens the first part; parts hold max(1, segmentSeconds × sampleRate) samples.
    // Throws std::system_error: ENOTSUP for a sample rate AAC does not take, else the failure of
    // creating the file. No writer is registered then.
    SegmentedAudioWriter(std::filesystem::path first, double sampleRate, int bitRate,
                         double segmentSeconds = defaultSegmentSeconds);

    // Closes the open part.
    ~SegmentedAudioWriter();

    SegmentedAudioWriter(const SegmentedAudioWriter&) = delete;
    SegmentedAudioWriter& operator=(const SegmentedAudioWriter&) = delete;

    // Appends the samples, opening new parts as they fill. A failure to write or to open the next
    // part is thrown (std::system_error) and leaves the writer closed for good. A closed writer
    // drops samples silently.
    void write(std::span<const float> samples);

    // Finishes the open part; later writes are ignored. A failure to finish is only logged.
    void close();

    bool isOpen() const;

    // The part being written, or the last one opened (or tried).
    std::filesystem::path url() const;

    // Closes the open part of every writer that still exists.
    static void closeAll();

    struct State;  // internal: the guarded fields, shared weakly with the registry

private:
    std::shared_ptr<State> state_;
};

}  // namespace tolvex
