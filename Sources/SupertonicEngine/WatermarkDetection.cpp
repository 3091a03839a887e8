/*
 * Turns a detector graph's raw outputs into one JSON report. detectWatermark() loads the graph,
 * brings the file to 16 kHz, pads it and asks for every output in a single run. Each output then
 * goes by its rank alone to addProbabilities() or addMessage(), which write into the shared
 * result. The unpadded length is kept beside the padded feed, so the reported seconds and
 * probabilities leave the padding out.
 */
#include "SupertonicEngine/WatermarkDetection.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SupertonicEngine/Failure.hpp"
#include "SupertonicEngine/OnnxEnvironment.hpp"
#include "SupertonicEngine/Watermark.hpp"

namespace tolvex {
namespace {

// A number for the result: JSON has no NaN or infinity, so those become null.
nlohmann::json number(double value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr); }

// Gives the samples unpadded, because the caller still needs their true count after padding a
// copy.
std::vector<float> audioAtWatermarkRate(const std::filesystem::path& wavPath) {
    auto audio = SpeechWav::read(wavPath);
    if (!audio) throw Failure("cannot read " + wavPath.string());
    return SpeechWav::resample(std::move(audio->samples), audio->rate, Watermark::rate);
}

// Per-frame probabilities of shape [batch, channels, frames]: no more frames than the audio has samples, from the
// second channel when there are two.
void addProbabilities(nlohmann::json& result, std::span<const float> values, const std::vector<std::int64_t>& shape,
                      std::size_t samples) {
    const auto frames = static_cast<std::size_t>(std::max<std::int64_t>(shape[2], 0));
    // Values lie channel after channel, so the second channel starts after one full run of frames:
    // shape [1, 2, 1280] gives first = 1280. Capping it at the number of values keeps the
    // subtraction below from wrapping around.
    const auto first = std::min(shape[1] == 2 ? frames : 0, values.size());  // an empty batch has no values
    // Frames that cover only padding are left out: 1000 samples padded to 1280 frames count as
    // 1000.
    const auto count = std::min({samples, frames, values.size() - first});
    const auto probabilities = values.subspan(first, count);
    float sum = 0;
    std::size_t above = 0;
    for (const float probability : probabilities) {
        sum += probability;
        if (probability > 0.5f) ++above;
    }
    // At least 1, so that no frames give a share and a mean of 0 instead of a division by zero.
    const auto divisor = static_cast<double>(std::max<std::size_t>(1, count));
    result["detected_share"] = static_cast<double>(above) / divisor;
    result["mean_probability"] = number(sum / divisor);
}

// The decoded payload, one value per bit.
void addMessage(nlohmann::json& result, std::span<const float> values) {
    auto message = nlohmann::json::array();
    auto raw = nlohmann::json::array();
    for (const float value : values) {
        // Exactly 0.5 gives 0, and so does NaN, since comparing it is false; message_raw then
        // shows null for the NaN.
        message.push_back(value > 0.5f ? 1 : 0);
        // Scaling, rounding and scaling back keeps three decimals: 0.12345 becomes 123.45, then
        // 123, then 0.123.
        raw.push_back(number(std::round(static_cast<double>(value) * 1000) / 1000));
    }
    result["message"] = std::move(message);
    result["message_raw"] = std::move(raw);
}

}  // namespace

nlohmann::json detectWatermark(const std::filesystem::path& wavPath, const std::filesystem::path& detectorPath) {
    // Declared before the session so that it is destroyed after it.
    const Ort::Env env = OnnxEnvironment::make("tolvex-detect");
    Ort::Session detector(env, detectorPath.c_str(), Ort::SessionOptions{});
    const auto audio = audioAtWatermarkRate(wavPath);

    const auto inputs = detector.GetInputNames();
    const std::string inputName = inputs.empty() ? "audio" : inputs[0];
    const auto outputNames = detector.GetOutputNames();
    std::vector<const char*> outputs;
    // These pointers borrow from the strings in outputNames, which must stay unchanged until the
    // run is over.
    for (const auto& name : outputNames) outputs.push_back(name.c_str());
    auto feed = Watermark::tensor(Watermark::padded(audio));
    const char* feedName = inputName.c_str();
    const auto results = detector.Run(Ort::RunOptions{nullptr}, &feedName, &feed, 1, outputs.data(), outputs.size());

    nlohmann::json result{{"outputs", outputNames}, {"seconds", static_cast<double>(audio.size()) / Watermark::rate}};
    for (std::size_t i = 0; i < results.size() && i < outputNames.size(); ++i) {
        if (results[i] == nullptr) continue;
        const auto info = results[i].GetTensorTypeAndShapeInfo();
        const auto shape = info.GetShape();
        // A view into the tensor's memory, not a copy; it holds as long as results does.
        const std::span values(results[i].GetTensorData<float>(), info.GetElementCount());
        result["shape_" + outputNames[i]] = shape;
        // Rank decides, not the output's name: [1, 2, 1280] is read as probabilities per frame,
        // [1, 16] as payload bits.
        if (shape.size() == 3) {
            addProbabilities(result, values, shape, audio.size());
        } else {
            addMessage(result, values);
        }
    }
    result["expected_message"] = AudioSeal::message();
    return result;
}

}  // namespace tolvex
