/*
 * Turns text into watermarked speech samples with a chain of ONNX models. The constructor reads
 * the config and token table and loads the graphs; after that, speak() splits the text into chunks
 * and sends each through infer(). There the duration predictor sets the length, the text encoder
 * gives an embedding, denoise() refines random noise into a latent, and the vocoder turns that
 * into samples. The chunks are joined with pauses, resampled and marked as one piece.
 * speaksLongerThan() uses the duration predictor alone to estimate the length without synthesis.
 */
#include "SupertonicEngine/Engine.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <nlohmann/json.hpp>
#include <numbers>
#include <span>
#include <system_error>

#include "Files/FileBytes.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SpeechOutput/SupertonicText.hpp"
#include "SupertonicEngine/Failure.hpp"
#include "SupertonicEngine/OnnxEnvironment.hpp"
#include "Text/CodePoints.hpp"

namespace tolvex {

namespace {

// A longer prediction is treated like no prediction at all by predictedSeconds(), which bounds the
// noise and latent that infer() allocates.
constexpr double maxChunkSeconds = 600;
constexpr double chunkLead = 0.05;  // seconds of quiet kept before and after a chunk's speech
constexpr double chunkTail = 0.1;

const char* const notTheConfig = "tts.json is not the expected Supertonic config";

nlohmann::json readJson(const std::string& path) { return nlohmann::json::parse(readFileBytes(path)); }

// A positive integer of the config that fits an int, or the config's failure.
std::int64_t positiveInteger(const nlohmann::json& section, const char* key) {
    if (!section.is_object() || !section.contains(key)) throw Failure(notTheConfig);
    const auto& value = section.at(key);
    // Read as signed, a value beyond 63 bits comes out negative.
    if (!value.is_number_integer() || value.get<std::int64_t>() <= 0 ||
        value.get<std::int64_t>() > std::numeric_limits<int>::max())
        throw Failure(notTheConfig);
    return value.get<std::int64_t>();
}

// a × b when it fits an int; the config's failure otherwise.
int configProduct(std::int64_t a, std::int64_t b) {
    const std::int64_t product = a * b;  // both at most INT_MAX, so the 64-bit product cannot overflow
    if (product > std::numeric_limits<int>::max()) throw Failure(notTheConfig);
    return static_cast<int>(product);
}

// The token id of every Unicode scalar, by the scalar's value; a table holding anything but integers is refused
// rather than rounded.
std::vector<std::int64_t> readTokenTable(const std::string& path) {
    const auto table = readJson(path);
    if (!table.is_array() || !std::ranges::all_of(table, [](const auto& id) { return id.is_number_integer(); }))
        throw Failure("unicode_indexer.json is not a list of token ids");
    return table.get<std::vector<std::int64_t>>();
}

Ort::SessionOptions cpuOptions(std::optional<int> threads) {
    Ort::SessionOptions options;
    // Without spinning, idle worker threads sleep between runs instead of using the CPU while they
    // wait for work.
    options.AddConfigEntry("session.intra_op.allow_spinning", "0");
    options.AddConfigEntry("session.inter_op.allow_spinning", "0");
    // Without a count, ONNX Runtime picks the number of threads itself.
    if (threads) options.SetIntraOpNumThreads(*threads);
    return options;
}

// 53-bit uniform values in [0, 1], both ends included, from the system's random source, fetched in blocks.
class SystemUniforms {
public:
    double next() {
        if (at_ == block_.size()) refill();
        constexpr double top = static_cast<double>((std::uint64_t{1} << 53) - 1);
        // The shift keeps the top 53 bits, as many as a double holds exactly. Dividing by 2^53 - 1
        // rather than 2^53 is what lets the largest value come out as exactly 1.
        return static_cast<double>(block_[at_++] >> 11) / top;
    }

private:
    void refill() {
        auto* bytes = reinterpret_cast<char*>(block_.data());
        std::size_t filled = 0;
        // getrandom may deliver fewer bytes than asked for, or be interrupted by a signal, so the
        // loop goes on until the block is full.
        while (filled < sizeof(block_)) {
            const auto got = ::getrandom(bytes + filled, sizeof(block_) - filled, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
            filled += static_cast<std::size_t>(got);
        }
        at_ = 0;
    }

    std::array<std::uint64_t, 1024> block_{};
    // Starts at the end of the block, so the first next() fetches random data instead of handing
    // out the initial zeros.
    std::size_t at_ = block_.size();
};

// `count` independent standard normal values by the Box–Muller transform, new noise on every call.
std::vector<float> standardNormalNoise(std::size_t count) {
    SystemUniforms uniforms;
    std::vector<float> values(count);
    for (auto& value : values) {
        // Maps [0, 1] to [0.0001, 1], because the logarithm of 0 is infinite. It also limits the
        // noise: the largest magnitude is sqrt(-2 ln 0.0001), about 4.29.
        const double u1 = 0.0001 + uniforms.next() * (1 - 0.0001);
        const double u2 = uniforms.next();
        value = static_cast<float>(std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2));
    }
    return values;
}

// A tensor of `shape` over a copy of `values`, which must fill it exactly: nothing is read past the values' end and
// none is left over.
template <typename T>
Ort::Value tensor(std::span<const T> values, std::span<const std::int64_t> shape) {
    Ort::AllocatorWithDefaultOptions allocator;
    auto result = Ort::Value::CreateTensor<T>(allocator, shape.data(), shape.size());  // refuses a negative size
    const auto count = result.GetTensorTypeAndShapeInfo().GetElementCount();
    if (count != values.size()) {
        std::string dims;
        for (const auto size : shape) dims += (dims.empty() ? "" : ", ") + std::to_string(size);
        throw Failure(std::to_string(values.size()) + " values do not fit a tensor of shape [" + dims + "]");
    }
    // The tensor owns its memory, so callers may pass temporaries such as the result of ones().
    std::ranges::copy(values, result.template GetTensorMutableData<T>());
    return result;
}

Ort::Value floatTensor(std::span<const float> values, std::span<const std::int64_t> shape) {
    return tensor<float>(values, shape);
}

// The output's bytes read as floats; an output the run did not give is the models' failure.
std::vector<float> floats(const Ort::Value* output) {
    // Covers both a null pointer, which callers pass when runFor() found nothing, and a value that
    // holds no tensor.
    if (!output || !*output) throw Failure("a model gave no output");
    const auto count = output->GetTensorSizeInBytes() / sizeof(float);
    std::vector<float> values(count);
    if (count > 0) std::memcpy(values.data(), output->GetTensorRawData(), count * sizeof(float));
    return values;
}

// Runs `session` with the named inputs, asking for the one output `outputName`; none when the results lack it.
std::optional<Ort::Value> runFor(Ort::Session& session, std::span<const char* const> inputNames,
                                 std::span<Ort::Value> inputs, const char* outputName) {
    auto results =
        session.Run(Ort::RunOptions{nullptr}, inputNames.data(), inputs.data(), inputs.size(), &outputName, 1);
    if (results.empty() || !results.front()) return std::nullopt;
    return std::move(results.front());
}

std::vector<float> ones(std::int64_t count) { return std::vector<float>(static_cast<std::size_t>(count), 1.0F); }

}  // namespace

// Throws when the config, the token table or a model cannot be loaded, so an Engine that exists
// has all its sessions ready.
Engine::Engine(const std::string& modelDir, std::optional<int> threads) : modelDir_(modelDir) {
    const auto config = readJson(modelDir + "/onnx/tts.json");
    if (!config.is_object()) throw Failure(notTheConfig);
    const auto ae = config.value("ae", nlohmann::json());
    const auto ttl = config.value("ttl", nlohmann::json());
    sampleRate_ = static_cast<int>(positiveInteger(ae, "sample_rate"));
    const auto compress = positiveInteger(ttl, "chunk_compress_factor");
    // Samples of audio per latent frame: a base chunk of 512 and a factor of 6 would give 3072.
    // The same factor multiplies the latent channels below.
    chunkSize_ = configProduct(positiveInteger(ae, "base_chunk_size"), compress);
    latentChannels_ = configProduct(positiveInteger(ttl, "latent_dim"), compress);

    indexer_ = readTokenTable(modelDir + "/onnx/unicode_indexer.json");

    env_ = OnnxEnvironment::make("voicegen_server");
    const auto graph = [&](const char* name) { return modelDir + "/onnx/" + name + ".onnx"; };
    // The graphs load side by side, so that a start waits for the slowest of them rather than for all in turn.
    const auto load = [&](const char* name) {
        // The name is captured by value because the parameter is gone once load() returns, while
        // the task may still be running. The other captures outlive the tasks: a future from
        // std::async waits in its destructor, even when an earlier get() throws.
        return std::async(std::launch::async,
                          [&, name] { return Ort::Session(env_, graph(name).c_str(), cpuOptions(threads)); });
    };
    auto dp = load("duration_predictor");
    auto textEnc = load("text_encoder");
    auto vocoder = load("vocoder");
    auto estimator = load("vector_estimator");
    auto watermark = std::async(std::launch::async, [&] {
        return std::make_unique<Watermark>(env_, modelDir + "/" + std::string(AudioSeal::generatorPath));
    });
    // get() rethrows what the loading thread threw, so a broken graph fails the constructor here.
    estimator_ = estimator.get();
    dp_ = dp.get();
    textEnc_ = textEnc.get();
    vocoder_ = vocoder.get();
    watermark_ = watermark.get();
}

// Speeds up to the model's limit are left to the model, and only the excess is made by stretching
// the finished samples. With a limit of 2, a speed of 3 would run the model at 2 and stretch by
// 1.5.
std::vector<float> Engine::speak(std::string_view text, std::string_view lang, const std::string& voice, float speed,
                                 int steps, double pause) {
    // Looked up before any synthesis, so an unknown voice fails even when the text gives no
    // chunks.
    const Style& voiceStyle = style(voice);
    const auto maxSpeed = static_cast<float>(SupertonicText::maxModelSpeed);  // compared in the speed's precision
    const float modelSpeed = std::min(speed, maxSpeed);
    const double stretch = speed / maxSpeed;
    // Rounded down to whole samples, and a negative pause counts as none: 0.25 s at 44100 Hz is
    // 11025 samples.
    const auto pauseSamples = static_cast<std::size_t>(std::max(0.0, std::floor(sampleRate_ * pause)));

    std::vector<float> output;
    for (const auto& chunk : SupertonicText::chunks(text, lang)) {
        auto samples = SupertonicText::trimSilence(infer(chunk, lang, voiceStyle, modelSpeed, steps), sampleRate_,
                                                   chunkLead, chunkTail);
        // Skipped before the pause is added, so a silent chunk does not leave two pauses in a row.
        if (samples.empty()) continue;
        if (speed > maxSpeed) samples = SupertonicText::timeStretch(std::move(samples), stretch, sampleRate_);
        // Growing the vector appends zeros, which are the pause. It happens only when earlier
        // sound exists, so the output neither starts nor ends with one.
        if (!output.empty()) output.resize(output.size() + pauseSamples);
        output.insert(output.end(), samples.begin(), samples.end());
    }

    // The measured time includes the resampling, not just the marking.
    const auto start = std::chrono::steady_clock::now();
    auto marked =
        watermark_->mark(SpeechWav::resample(std::move(output), sampleRate_, SpeechWav::rate), SpeechWav::rate);
    lastMarkMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return marked;
}

// Loads each voice once and keeps it in styles_; later calls return the kept one without touching
// the disk.
const Engine::Style& Engine::style(const std::string& voice) {
    if (const auto known = styles_.find(voice); known != styles_.end()) return known->second;
    // The name must be in the fixed list before it becomes part of a file path.
    if (std::ranges::find(Supertonic::voices, voice) == Supertonic::voices.end())
        throw Failure("unknown voice " + voice);
    const auto file = readJson(modelDir_ + "/voice_styles/" + voice + ".json");
    if (!file.is_object()) throw Failure("unknown voice " + voice);
    // Both tensors are checked while they are built, so a voice with a bad one throws here and is
    // never cached.
    Style loaded{styleTensor(file, voice, "style_ttl"), styleTensor(file, voice, "style_dp")};
    return styles_.emplace(voice, std::move(loaded)).first->second;
}

Engine::StyleTensor Engine::styleTensor(const nlohmann::json& file, const std::string& voice,
                                        const std::string& key) const {
    const auto entry = file.find(key);
    const auto missing = [&] { return Failure("voice " + voice + " has no " + key); };
    if (entry == file.end() || !entry->is_object()) throw missing();
    const auto dims = entry->find("dims");
    if (dims == entry->end() || !dims->is_array()) throw missing();
    StyleTensor style;
    for (const auto& size : *dims) {
        if (!size.is_number_integer()) throw missing();
        style.shape.push_back(size.get<std::int64_t>());
    }
    // Flattens nested arrays depth first, so [[1, 2], [3, 4]] becomes 1, 2, 3, 4. The lambda
    // receives itself as an argument because it cannot refer to itself by name. Anything that is
    // neither number nor array adds nothing, and the count check below then notices the gap.
    const auto walk = [&](const nlohmann::json& value, const auto& self) -> void {
        if (value.is_number()) {
            style.values.push_back(value.get<float>());
        } else if (value.is_array()) {
            for (const auto& item : value) self(item, self);
        }
    };
    if (const auto data = entry->find("data"); data != entry->end()) walk(*data, walk);
    // The tensor is built only for its check and dropped at once. Missing data is caught too: no
    // values do not fit dims of [1, 8].
    floatTensor(style.values, style.shape);  // a style that does not fit its shape fails here, before it is kept
    return style;
}

std::vector<std::int64_t> Engine::tokenIds(std::string_view prepared) const {
    std::vector<std::int64_t> ids;
    text::forEachCodePoint(prepared, [&](const text::CodePoint& point) {
        // A code point past the end of the table becomes -1: with 100 entries, 99 takes the last
        // one and 100 gives -1. One id is produced per code point, so the number of ids is also
        // the token count for the masks.
        ids.push_back(point.value < indexer_.size() ? indexer_[point.value] : -1);
    });
    return ids;
}

// Adds up predicted durations and stops at the first chunk that passes the limit. Chunks of 4 s
// and 5 s with a pause of 0.5 s make 9.5 s, which is longer than 9 but not than 9.5. It is an
// estimate, because the trimming of silence in speak() is not counted.
bool Engine::speaksLongerThan(std::string_view text, std::string_view lang, const std::string& voice, float speed,
                              double pause, double seconds) {
    const Style& voiceStyle = style(voice);
    const auto maxSpeed = static_cast<float>(SupertonicText::maxModelSpeed);
    // At least 1, because below the limit the model makes the speed itself and predictedSeconds()
    // has already divided by it; dividing again would count it twice.
    const double stretch = std::max(1.0, static_cast<double>(speed) / maxSpeed);
    double total = 0;
    bool sounded = false;  // pauses come only between chunks that make sound
    for (const auto& chunk : SupertonicText::chunks(text, lang)) {
        const auto ids = tokenIds(SupertonicText::prepare(chunk, lang));
        const float chunkSeconds = predictedSeconds(ids, voiceStyle, std::min(speed, maxSpeed));
        if (chunkSeconds <= 0) continue;
        total += chunkSeconds / stretch + (sounded ? std::max(0.0, pause) : 0);
        sounded = true;
        if (total > seconds) return true;
    }
    return false;
}

// Returns 0 for whatever cannot be spoken: no tokens, an unusable speed, or a prediction that is
// not finite, not positive or too long. Callers take 0 as a chunk without sound, not as an error.
float Engine::predictedSeconds(std::span<const std::int64_t> ids, const Style& style, float speed) {
    if (ids.empty() || !std::isfinite(speed) || speed <= 0) return 0;
    const auto tokens = static_cast<std::int64_t>(ids.size());
    const std::array<std::int64_t, 2> idsShape{1, tokens};
    const std::array<std::int64_t, 3> maskShape{1, 1, tokens};
    // Run() pairs names and inputs by position, so both arrays must keep the same order.
    const std::array<const char*, 3> dpNames{"text_ids", "style_dp", "text_mask"};
    std::array<Ort::Value, 3> dpInputs{tensor<std::int64_t>(ids, idsShape),
                                       floatTensor(style.dp.values, style.dp.shape),
                                       floatTensor(ones(tokens), maskShape)};
    const auto duration = runFor(dp_, dpNames, dpInputs, "duration");
    const auto predicted = floats(duration ? &*duration : nullptr);
    if (predicted.empty() || !std::isfinite(predicted.front()) || predicted.front() <= 0) return 0;
    // The speed is applied here, to the model's raw prediction, so 6 s at speed 1.5 becomes 4 s.
    // The quotient is checked again because a tiny speed can make it overflow to infinity.
    const float seconds = predicted.front() / speed;
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > maxChunkSeconds) return 0;
    return seconds;
}

// Returns an empty vector when the chunk has no usable duration or is shorter than one sample; a
// model that gives no output throws instead.
std::vector<float> Engine::infer(std::string_view chunk, std::string_view lang, const Style& style, float speed,
                                 int steps) {
    const auto ids = tokenIds(SupertonicText::prepare(chunk, lang));
    const float seconds = predictedSeconds(ids, style, speed);
    if (seconds <= 0) return {};
    // A caller's 1 runs as 2 steps and 40 as 12, so denoise() runs its loop at least twice.
    steps = std::clamp(steps, 2, 12);

    const auto tokens = static_cast<std::int64_t>(ids.size());
    const std::array<std::int64_t, 2> idsShape{1, tokens};
    const std::array<std::int64_t, 3> maskShape{1, 1, tokens};
    const auto textMask = ones(tokens);
    const std::array<const char*, 3> encoderNames{"text_ids", "style_ttl", "text_mask"};
    std::array<Ort::Value, 3> encoderInputs{tensor<std::int64_t>(ids, idsShape),
                                            floatTensor(style.ttl.values, style.ttl.shape),
                                            floatTensor(textMask, maskShape)};
    auto textEmb = runFor(textEnc_, encoderNames, encoderInputs, "text_emb");
    if (!textEmb) throw Failure("the text encoder gave no output");

    const auto wanted = static_cast<std::int64_t>(seconds * static_cast<float>(sampleRate_));
    if (wanted < 1) return {};
    // Rounds up to whole frames, so that the latent covers the full length: 10000 samples at 3072
    // per frame need 4 frames, which hold 12288.
    const std::int64_t frames = (wanted + chunkSize_ - 1) / chunkSize_;
    if (frames < 1) return {};

    // The embedding is moved into denoise() and must not be used after this call.
    auto latent = denoise(standardNormalNoise(static_cast<std::size_t>(latentChannels_ * frames)), frames,
                          std::move(*textEmb), tokens, style, steps);

    const std::array<std::int64_t, 3> latentShape{1, latentChannels_, frames};
    const std::array<const char*, 1> vocoderNames{"latent"};
    std::array<Ort::Value, 1> vocoderInputs{floatTensor(latent, latentShape)};
    const auto wav = runFor(vocoder_, vocoderNames, vocoderInputs, "wav_tts");
    auto samples = floats(wav ? &*wav : nullptr);
    // Cuts off what the rounding up to whole frames added, so 12288 samples go back to 10000. A
    // shorter output stays as it is.
    if (samples.size() > static_cast<std::size_t>(wanted)) samples.resize(static_cast<std::size_t>(wanted));
    return samples;
}

// Runs the estimator once per step and feeds each result back as the next step's noisy latent. The
// embedding, style and masks stay the same throughout, so their tensors are built only once.
std::vector<float> Engine::denoise(std::vector<float> latent, std::int64_t frames, Ort::Value textEmb,
                                   std::int64_t tokens, const Style& style, int steps) {
    const std::array<std::int64_t, 3> latentShape{1, latentChannels_, frames};
    const std::array<std::int64_t, 3> latentMaskShape{1, 1, frames};
    const std::array<std::int64_t, 3> textMaskShape{1, 1, tokens};
    const std::array<std::int64_t, 1> scalarShape{1};
    const std::array<float, 1> totalSteps{static_cast<float>(steps)};
    const std::array<const char*, 7> names{"noisy_latent", "text_emb",     "style_ttl", "latent_mask",
                                           "text_mask",    "current_step", "total_step"};
    // Slots 0 and 5 start empty because the loop fills them on every step. The order must match
    // the names above.
    std::array<Ort::Value, 7> inputs{Ort::Value(nullptr),
                                     std::move(textEmb),
                                     floatTensor(style.ttl.values, style.ttl.shape),
                                     floatTensor(ones(frames), latentMaskShape),
                                     floatTensor(ones(tokens), textMaskShape),
                                     Ort::Value(nullptr),
                                     floatTensor(totalSteps, scalarShape)};
    for (int step = 0; step < steps; ++step) {
        // Counts from 0 to steps - 1, while total_step stays at steps.
        const std::array<float, 1> current{static_cast<float>(step)};
        inputs[0] = floatTensor(latent, latentShape);
        inputs[5] = floatTensor(current, scalarShape);
        const auto denoised = runFor(estimator_, names, inputs, "denoised_latent");
        // The size is not checked here, but a latent of the wrong size throws when the next step,
        // or infer() after the last one, puts it into a tensor of the latent's shape.
        latent = floats(denoised ? &*denoised : nullptr);
    }
    return latent;
}

}  // namespace tolvex
