#include "support/SpokenAudio.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "support/ChildProcess.hpp"

namespace tolvex::test {
namespace {

void run(const std::string& program, const std::vector<std::string>& arguments) {
    ChildProcess child(program, arguments);
    if (const int status = child.wait(); status != 0) {
        throw std::runtime_error(program + " failed with status " + std::to_string(status));
    }
}

std::vector<float> readFloats(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples(std::filesystem::file_size(file) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return samples;
}

}  // namespace

SpokenAudio SpokenAudio::make(const std::filesystem::path& folder, const std::string& text, double padding) {
    const auto voice = folder / "espeak.wav";
    const auto raw = folder / "speech.f32";
    const std::string pad = std::to_string(padding);
    SpokenAudio audio{.wav = folder / "speech.wav", .samples = {}};
    run("espeak-ng", {"-w", voice.string(), text});
    run("sox",
        {voice.string(), "-r", std::to_string(sampleRate), "-c", "1", "-b", "16", audio.wav.string(), "pad", pad, pad});
    // The same audio once more as raw native floats, so no WAV parser is needed here.
    run("sox", {audio.wav.string(), "-e", "floating-point", "-b", "32", "-t", "raw", raw.string()});
    audio.samples = readFloats(raw);
    return audio;
}

std::pair<double, double> SpokenAudio::audibleSpan() const {
    constexpr float silence = 0.01f;  // well above sox's dither, well below speech
    const auto loud = [](float sample) { return std::fabs(sample) > silence; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    if (first == samples.end()) return {0.0, 0.0};
    return {static_cast<double>(first - samples.begin()) / sampleRate,
            static_cast<double>(samples.rend() - last) / sampleRate};
}

}  // namespace tolvex::test
