/*
 * Turns float samples into WAV bytes and files, reads audio files back, and works out durations
 * and changes of rate. Decoding and resampling go through shared FFmpeg wrappers that may be
 * absent; read() then gives nothing, while resample() hands its input back. Failures show only in
 * the return values, so a caller of resample() cannot tell an unconverted result from a converted
 * one.
 */
#include "SpeechOutput/SpeechWav.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "App/FFmpegCodecs.hpp"
#include "App/FFmpegResampler.hpp"
#include "Files/AtomicFile.hpp"
#include "Files/Wav.hpp"
#include "SpeechOutput/SpeechPCM.hpp"

namespace tolvex::SpeechWav {

namespace {

// A rate as the resampler takes it: whole hertz, at least 1.
std::optional<int> wholeRate(double rate) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(rate >= 1 && rate <= INT_MAX)) return std::nullopt;
    return static_cast<int>(std::lround(rate));
}

}  // namespace

std::string data(std::span<const float> samples, double sampleRate) {
    const auto rateField = static_cast<std::uint32_t>(sampleRate);
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 4);
    std::string out;
    out.reserve(44 + dataSize);
    wav::appendMonoHeader(out, wav::ieeeFloat, rateField, 32, dataSize);
    out += SpeechPCM::bytes(samples);
    return out;
}

bool write(std::span<const float> samples, const std::filesystem::path& path) {
    if (samples.empty()) return false;
    // Covers building the bytes as well as writing them, so running out of memory also gives
    // false.
    try {
        writeFileAtomically(path, data(samples, rate));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<FileAudio> read(const std::filesystem::path& path) {
    const auto* codecs = FFmpegCodecs::shared();
    FileAudio audio;
    if (!codecs || !codecs->decode(path, audio.samples, audio.rate)) return std::nullopt;
    return audio;
}

double durationMs(std::span<const float> samples) { return static_cast<double>(samples.size()) / rate * 1000; }

double durationMs(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return 0;
    // Takes off the header; a file of 44 bytes or fewer counts as empty, and the unsigned
    // subtraction cannot wrap.
    const double dataBytes = size > 44 ? static_cast<double>(size - 44) : 0;
    // Four bytes make one sample: 192,044 bytes leave 192,000, which are 48,000 samples or 1000
    // ms.
    return dataBytes * 0.25 / rate * 1000;
}

std::vector<float> resample(std::vector<float> samples, double from, double to) {
    // Compares the rates before rounding, so 48000.2 to 48000 still runs the resampler, with equal
    // whole rates.
    if (from == to || samples.empty()) return samples;
    const auto inRate = wholeRate(from), outRate = wholeRate(to);
    const auto* resampler = FFmpegResampler::shared();
    std::vector<float> output;
    if (!inRate || !outRate || !resampler || !resampler->resample(samples, *inRate, *outRate, output)) return samples;
    return output;
}

std::vector<float> resample(std::vector<float> samples, double from) {
    return resample(std::move(samples), from, rate);
}

}  // namespace tolvex::SpeechWav
