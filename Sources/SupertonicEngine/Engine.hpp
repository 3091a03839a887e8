#pragma once

#include <onnxruntime_cxx_api.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "SupertonicEngine/Watermark.hpp"

namespace tolvex {

// Text to watermarked 48 kHz speech with the Supertonic voice model: four ONNX graphs (duration predictor, text
// encoder, vector estimator, vocoder), the model's config, its token table and one style per voice, all in one
// model folder. Used from one thread at a time.
class Engine {
public:
    // Loads tts.json, the token table, the four graphs and the watermark generator from `modelDir`, every graph on
    // the processor with `threads` workers (ONNX Runtime's own count when absent). Throws Failure, a file or JSON
    // error, or ONNX Runtime's error.
    Engine(const std::string& modelDir, std::optional<int> threads);

    // The text spoken chunk by chunk with `pause` seconds between chunks that made sound, resampled to 48 kHz and
    // watermarked; no samples when nothing made sound. The voice is checked before anything else. Speeds above
    // 1.1 are spoken at 1.1 and time-stretched the rest of the way; steps are clamped to 2...12.
    std::vector<float> speak(std::string_view text, std::string_view lang, const std::string& voice, float speed,
                             int steps, double pause);

    // Whether speak() would make more than `seconds` of speech of this text, answered by the duration model alone
    // (the voice checked first, as there): the chunks' predicted lengths at this speed with the pauses between them,
    // which speaking only shortens by the silence it trims. Stops adding up once past `seconds`.
    bool speaksLongerThan(std::string_view text, std::string_view lang, const std::string& voice, float speed,
                          double pause, double seconds);

    int sampleRate() const { return sampleRate_; }
    int chunkSize() const { return chunkSize_; }
    int latentChannels() const { return latentChannels_; }
    const std::string& modelDir() const { return modelDir_; }
    Watermark& watermark() { return *watermark_; }
    // Milliseconds the last successful speak() spent resampling to 48 kHz and watermarking.
    double lastMarkMs() const { return lastMarkMs_; }
    void setLastMarkMs(double milliseconds) { lastMarkMs_ = milliseconds; }

private:
    // A voice's style tensor as its file gives it, checked to fit its shape.
    struct StyleTensor {
        std::vector<float> values;
        std::vector<std::int64_t> shape;
    };
    struct Style {
        StyleTensor ttl;
        StyleTensor dp;
    };

    const Style& style(const std::string& voice);
    StyleTensor styleTensor(const nlohmann::json& file, const std::string& voice, const std::string& key) const;
    std::vector<std::int64_t> tokenIds(std::string_view prepared) const;
    // The seconds the duration model gives a chunk's tokens at `speed`; 0 when the chunk cannot make sound.
    float predictedSeconds(std::span<const std::int64_t> ids, const Style& style, float speed);
    // One chunk to samples at sampleRate(); none when the chunk cannot make sound.
    std::vector<float> infer(std::string_view chunk, std::string_view lang, const Style& style, float speed, int steps);
    // The latent after `steps` runs of the vector estimator, each taking the one before's output.
    std::vector<float> denoise(std::vector<float> latent, std::int64_t frames, Ort::Value textEmb, std::int64_t tokens,
                               const Style& style, int steps);

    int sampleRate_ = 0;
    int chunkSize_ = 0;
    int latentChannels_ = 0;
    std::vector<std::int64_t> indexer_;
    Ort::Env env_{nullptr};  // shared by every session below and the watermark, so declared before them
    Ort::Session dp_{nullptr};
    Ort::Session textEnc_{nullptr};
    Ort::Session estimator_{nullptr};
    Ort::Session vocoder_{nullptr};
    std::unique_ptr<Watermark> watermark_;
    double lastMarkMs_ = 0;
    std::string modelDir_;
    std::map<std::string, Style> styles_;
};

}  // namespace tolvex
