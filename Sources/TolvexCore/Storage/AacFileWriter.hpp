#pragma once

#include <filesystem>
#include <memory>
#include <span>

#include "App/FFmpegCodecs.hpp"

namespace tolvex {

// One MPEG-4 audio file (".m4a") being written: mono AAC-LC encoded with FFmpeg from 32-bit float
// samples. The file is created owner-only (0600); it holds private speech. While it is written it
// is a fragmented MP4 that reaches the disk a second at a time, so that a crash of the app keeps
// all but its last second or so. Once finished it is a plain MP4 whose edit list carries the
// encoder's priming and the exact number of samples appended, at the sample rate's own time scale,
// so a reader that honours it gets back exactly what was written.
class AacFileWriter {
public:
    // Whether the encoder takes this sample rate (8,000 to 96,000 Hz in the AAC steps).
    static bool supports(int sampleRate);

    // Creates the file and starts it. Throws std::system_error: ENOTSUP for a sample rate the
    // encoder does not take or when FFmpeg cannot be loaded (then no file is made), else the
    // failure of creating or starting it.
    AacFileWriter(const std::filesystem::path& path, int sampleRate, int bitRate);

    // Finishes the file when finish() was not called, ignoring failures.
    ~AacFileWriter();

    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    // Encodes the samples (whole encoder frames now, the rest with the next call or finish()).
    // Throws std::system_error when encoding or writing fails.
    void append(std::span<const float> samples);

    // Encodes what is left and puts the plain file with its index in place of the fragmented one
    // (written beside it as "<file>.finishing" first). Throws std::system_error when that fails; the
    // fragmented file then stays, and is closed either way. Later calls do nothing.
    void finish();

private:
    std::unique_ptr<FFmpegCodecs::AacEncoder> encoder_;
};

}  // namespace tolvex
