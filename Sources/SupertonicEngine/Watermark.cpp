/*
 * Runs the generator at 16 kHz yet leaves the speech itself at its own rate. mark() resamples a
 * copy down, change() subtracts the generator's input from its output, and only that difference is
 * resampled up and added to the original samples, so speech content above 8 kHz, which 16 kHz
 * audio cannot hold, is not lost. The constructor settles the graph's input and output names
 * first, because change() feeds and fetches by name.
 */
#include "SupertonicEngine/Watermark.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SupertonicEngine/Failure.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {
namespace {

Ort::SessionOptions generatorOptions() {
    Ort::SessionOptions options;
    // With spinning allowed, ONNX Runtime's idle workers busy-wait for more work; with "0" they
    // block, so they use no processor time between runs.
    options.AddConfigEntry("session.intra_op.allow_spinning", "0");
    options.AddConfigEntry("session.inter_op.allow_spinning", "0");
    return options;
}

// The input that carries the payload: the first whose name mentions "message" in any case, else the second.
std::string messageInput(const std::vector<std::string>& inputs) {
    const auto named = std::find_if(inputs.begin(), inputs.end(), [](const std::string& name) {
        return text::lowercased(name).find("message") != std::string::npos;
    });
    // Index 1 is in range because the constructor calls this only after checking that there are
    // exactly two inputs.
    return named != inputs.end() ? *named : inputs[1];
}

// The payload as an int32 tensor of shape [1, bits], a batch of one. The tensor allocates its own
// memory through the allocator, so it stays valid after the return.
Ort::Value messageTensor() {
    const auto& bits = AudioSeal::message();
    const std::array<std::int64_t, 2> shape{1, static_cast<std::int64_t>(bits.size())};
    Ort::AllocatorWithDefaultOptions allocator;
    auto tensor = Ort::Value::CreateTensor<std::int32_t>(allocator, shape.data(), shape.size());
    std::copy(bits.begin(), bits.end(), tensor.GetTensorMutableData<std::int32_t>());
    return tensor;
}

}  // namespace

Watermark::Watermark(const Ort::Env& env, const std::filesystem::path& path)
    : generator_(env, path.c_str(), generatorOptions()) {
    const auto inputs = generator_.GetInputNames();
    const auto outputs = generator_.GetOutputNames();
    if (inputs.size() != 2 || outputs.empty()) throw Failure("the watermark model is not AudioSeal's generator");
    generatorMessage_ = messageInput(inputs);
    // The audio is whichever input is not the payload, so the graph may declare the two in either
    // order: if the payload is inputs[0], this takes inputs[1].
    generatorInput_ = inputs[0] != generatorMessage_ ? inputs[0] : inputs[1];
    generatorOutput_ = outputs[0];
}

std::vector<float> Watermark::mark(std::span<const float> samples, double sampleRate) {
    if (samples.empty()) return {};
    const auto audio = SpeechWav::resample({samples.begin(), samples.end()}, sampleRate, rate);
    const auto markAtSampleRate = SpeechWav::resample(change(audio), rate, sampleRate);

    std::vector<float> marked(samples.begin(), samples.end());
    // Resampling down and up again can end at a slightly different length, so only the overlap is
    // added; samples past it keep their original value. The clamp limits a sum such as 0.99 + 0.02
    // to 1.
    const auto count = std::min(markAtSampleRate.size(), marked.size());
    for (std::size_t i = 0; i < count; ++i) marked[i] = std::clamp(marked[i] + markAtSampleRate[i], -1.0f, 1.0f);
    return marked;
}

// What the generator adds to 16 kHz audio, sample for sample.
std::vector<float> Watermark::change(const std::vector<float>& audio) {
    // The order here must match feedNames below, since ONNX Runtime pairs names and values by
    // position.
    std::array<Ort::Value, 2> feeds{tensor(padded(audio)), messageTensor()};
    const std::array<const char*, 2> feedNames{generatorInput_.c_str(), generatorMessage_.c_str()};
    const char* outputName = generatorOutput_.c_str();
    auto results =
        generator_.Run(Ort::RunOptions{nullptr}, feedNames.data(), feeds.data(), feeds.size(), &outputName, 1);
    if (results.empty() || results[0] == nullptr) throw Failure("the watermark model gave no output");
    const auto& output = results[0];
    // The output may be longer, because the generator was fed padded audio, but it must cover the
    // unpadded length: the loop below reads that many values through a bare pointer.
    if (output.GetTensorTypeAndShapeInfo().GetElementCount() < audio.size()) {
        throw Failure("the watermark model gave a short output");
    }
    const float* marked = output.GetTensorData<float>();
    std::vector<float> change(audio.size());
    for (std::size_t i = 0; i < audio.size(); ++i) change[i] = marked[i] - audio[i];
    return change;
}

Ort::Value Watermark::tensor(std::span<const float> samples) {
    const std::array<std::int64_t, 3> shape{1, 1, static_cast<std::int64_t>(samples.size())};
    Ort::AllocatorWithDefaultOptions allocator;
    auto tensor = Ort::Value::CreateTensor<float>(allocator, shape.data(), shape.size());
    std::copy(samples.begin(), samples.end(), tensor.GetTensorMutableData<float>());
    return tensor;
}

std::vector<float> Watermark::padded(std::vector<float> samples) {
    // For example, 1000 samples leave a rest of 40, so 280 zeros bring them to 1280, four hops;
    // 640 samples leave no rest and stay as they are, as does an empty vector.
    if (const auto rest = samples.size() % hop; rest != 0) samples.resize(samples.size() + hop - rest, 0.0f);
    return samples;
}

}  // namespace tolvex
