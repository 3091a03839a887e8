#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tolvex::test {

// Speech made with espeak-ng at test time: 16 kHz mono with a known stretch of silence on each side.
struct SpokenAudio {
    static constexpr int sampleRate = 16000;

    std::filesystem::path wav;   // 16-bit PCM WAV file
    std::vector<float> samples;  // the same audio as floats in [-1, 1]

    // Writes `folder`/speech.wav saying `text`, with `padding` seconds of silence before and after.
    // Throws std::runtime_error when espeak-ng or sox fails.
    static SpokenAudio make(const std::filesystem::path& folder, const std::string& text, double padding);

    // Seconds from the start to the first and to the last sample louder than digital silence.
    std::pair<double, double> audibleSpan() const;
};

}  // namespace tolvex::test
