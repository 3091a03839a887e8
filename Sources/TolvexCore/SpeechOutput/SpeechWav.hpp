#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// WAV data and files of mono 32-bit float samples, audio files read back, durations and resampling. Every function
// is pure apart from the file it names and may run on any thread.
namespace tolvex::SpeechWav {

// The rate of all synthesized speech and of every file that write() makes.
inline constexpr int rate = 48000;

// A 44-byte header (RIFF, "fmt " of IEEE float, 1 channel, 32 bits, the rate truncated to a whole number) followed
// by the samples as 4-byte little-endian floats. The rate must be finite and within 0...1,073,741,823, and the
// data no larger than 4,294,967,259 bytes, so that the header's fields fit.
std::string data(std::span<const float> samples, double sampleRate);

// Writes data(samples, rate) to `path`, creating or replacing the file. False without touching the file system
// for no samples, and false when the file cannot be written.
bool write(std::span<const float> samples, const std::filesystem::path& path);

struct FileAudio {
    std::vector<float> samples;  // the first channel
    double rate = 0;             // the file's sample rate
};

// The whole first channel of any audio file FFmpeg can decode (WAV in integer or float form among them); further
// channels are dropped. None when the file cannot be opened, has no audio or fails to decode.
std::optional<FileAudio> read(const std::filesystem::path& path);

// The duration of samples at 48 kHz, in milliseconds.
double durationMs(std::span<const float> samples);
// The duration of a file that write() made, from its size alone; 0 when the size cannot be read.
double durationMs(const std::filesystem::path& path);

// The samples at rate `to`, converted as one piece (tail flushed) by the band-limited resampler at its highest
// quality: about count × to ÷ from samples. The input unchanged when the rates are equal, there are no samples,
// or a rate is not a usable whole number of hertz or the conversion fails.
std::vector<float> resample(std::vector<float> samples, double from, double to);
// To 48 kHz.
std::vector<float> resample(std::vector<float> samples, double from);

}  // namespace tolvex::SpeechWav
