#pragma once

#include <onnxruntime_cxx_api.h>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tolvex {

// Embeds the fixed payload (AudioSeal::message) as an inaudible mark with an AudioSeal generator graph, which runs
// on 16 kHz audio: only the change it makes goes back up to the speech's own rate. Used from one thread at a time.
// Failures of the graph are thrown as Failure, errors of ONNX Runtime unchanged; either leaves the input untouched.
class Watermark {
public:
    static constexpr int rate = 16000;       // samples per second at which the generator and the detector run
    static constexpr std::size_t hop = 320;  // audio handed to either graph is a whole multiple of this long

    // Loads the generator on the CPU without spinning threads. Throws when the graph cannot be loaded or does not
    // have exactly two inputs (the audio and the payload) and at least one output.
    Watermark(const Ort::Env& env, const std::filesystem::path& path);

    // The samples with the mark added, limited to −1 … 1: always as many as came in; none when none came in (the
    // generator is then not run).
    std::vector<float> mark(std::span<const float> samples, double sampleRate);

    // The samples as a float tensor of shape [1, 1, count], owning a copy of them.
    static Ort::Value tensor(std::span<const float> samples);
    // The samples followed by zeros up to a whole multiple of `hop`.
    static std::vector<float> padded(std::vector<float> samples);

private:
    std::vector<float> change(const std::vector<float>& audio);

    Ort::Session generator_;
    std::string generatorInput_;    // the audio
    std::string generatorMessage_;  // the payload bits
    std::string generatorOutput_;   // the marked audio
};

}  // namespace tolvex
