// bench_voice_ratio [runs] [model-dir]: one sentence of the local voice through VoicegenServer (soloexec, the real
// voicegen_server, its engine and the JSON line back), warm, against the same ONNX Runtime runs made directly in this
// process: the duration predictor, the text encoder, every estimator step, the vocoder and the watermark generator,
// with inputs of the same shapes. The model is the wide test model, whose graphs do enough work to weigh our cost
// against. Prints the medians, their ratio and our fixed cost in milliseconds, the same runs in a process of their own
// (the floor of any engine kept apart), then where that cost goes: each step of ours made again in this process on
// the same sentence, by the functions the server and its client use.
//
// bench_voice_ratio --busy [runs] [model-dir]: the voice's engine as the server runs it, with the threads the app
// gives it, against each count of a small sweep, with the machine as it is and with one other process spinning on
// one of the processors this one may use.

#include <fcntl.h>
#include <onnxruntime_cxx_api.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "BenchSupport.hpp"
#include "Files/FileBytes.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Platform/PipeWrite.hpp"
#include "Platform/ThreadPlacement.hpp"
#include "Processes/EngineThreads.hpp"
#include "SpeechOutput/SpeechLine.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "SpeechOutput/SupertonicText.hpp"
#include "SpeechOutput/VoicegenServer.hpp"
#include "SupertonicEngine/Engine.hpp"
#include "SupertonicEngine/OnnxEnvironment.hpp"
#include "SupertonicEngine/Watermark.hpp"
#include "Text/CodePoints.hpp"
#include "Text/LineSplitter.hpp"
#include "ThreadSweep.hpp"
#include "support/TestPaths.hpp"

using namespace tolvex;

namespace {

constexpr int steps = 8;
const std::string lang = "en";

nlohmann::json readJson(const std::filesystem::path& path) { return nlohmann::json::parse(readFileBytes(path)); }

// A style tensor of the voice file: its shape and its values in order.
struct StyleTensor {
    std::vector<std::int64_t> shape;
    std::vector<float> values;
};

StyleTensor styleTensor(const nlohmann::json& file, const char* key) {
    StyleTensor style{file.at(key).at("dims").get<std::vector<std::int64_t>>(), {}};
    const auto walk = [&](const nlohmann::json& value, const auto& self) -> void {
        if (value.is_number()) style.values.push_back(value.get<float>());
        for (const auto& item : value.is_array() ? value : nlohmann::json::array()) self(item, self);
    };
    walk(file.at(key).at("data"), walk);
    return style;
}

template <typename T>
Ort::Value tensor(std::vector<T>& values, const std::vector<std::int64_t>& shape) {
    const auto info = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    return Ort::Value::CreateTensor<T>(info, values.data(), values.size(), shape.data(), shape.size());
}

std::vector<float> run(Ort::Session& session, const std::vector<const char*>& names, std::vector<Ort::Value>& inputs,
                       const char* output) {
    auto results = session.Run(Ort::RunOptions{nullptr}, names.data(), inputs.data(), inputs.size(), &output, 1);
    const auto* data = results.front().GetTensorData<float>();
    return {data, data + results.front().GetTensorTypeAndShapeInfo().GetElementCount()};
}

// The voice model's graphs in sessions of the engine's options, and the sentence's inputs made once: the part of a
// synthesis that ONNX Runtime does.
class DirectRuns {
public:
    DirectRuns(const std::filesystem::path& modelDir, const std::string& sentence) {
        Ort::SessionOptions options;
        options.AddConfigEntry("session.intra_op.allow_spinning", "0");
        options.AddConfigEntry("session.inter_op.allow_spinning", "0");
        const auto open = [&](const std::filesystem::path& path) { return Ort::Session(env_, path.c_str(), options); };
        // The watermark generator keeps ONNX Runtime's own thread count; the graphs that speak get the app's.
        generator_ = open(modelDir / std::string(AudioSeal::generatorPath));
        options.SetIntraOpNumThreads(EngineThreads::voiceCount());
        dp_ = open(modelDir / "onnx/duration_predictor.onnx");
        encoder_ = open(modelDir / "onnx/text_encoder.onnx");
        estimator_ = open(modelDir / "onnx/vector_estimator.onnx");
        vocoder_ = open(modelDir / "onnx/vocoder.onnx");

        const auto config = readJson(modelDir / "onnx/tts.json");
        rate_ = config["ae"]["sample_rate"].get<int>();
        chunkSize_ = config["ae"]["base_chunk_size"].get<int>() * config["ttl"]["chunk_compress_factor"].get<int>();
        channels_ = config["ttl"]["latent_dim"].get<int>() * config["ttl"]["chunk_compress_factor"].get<int>();
        const auto table = readJson(modelDir / "onnx/unicode_indexer.json").get<std::vector<std::int64_t>>();
        const auto voice = readJson(modelDir / "voice_styles/F1.json");
        ttl_ = styleTensor(voice, "style_ttl");
        dpStyle_ = styleTensor(voice, "style_dp");
        for (const auto& chunk : SupertonicText::chunks(sentence, lang)) {
            std::vector<std::int64_t> ids;
            text::forEachCodePoint(SupertonicText::prepare(chunk, lang), [&](const text::CodePoint& point) {
                ids.push_back(point.value < table.size() ? table[point.value] : -1);
            });
            chunks_.push_back(std::move(ids));
        }
    }

    // The sentence's runs; gives the number of 48 kHz samples made, so that the work cannot be left out.
    std::size_t speak() {
        std::size_t made = 0;
        for (auto& ids : chunks_) made += speakChunk(ids);
        return made;
    }

    std::int64_t frames() const { return lastFrames_; }

private:
    std::size_t speakChunk(std::vector<std::int64_t>& ids) {
        const auto tokens = static_cast<std::int64_t>(ids.size());
        std::vector<float> textMask(ids.size(), 1.0F);
        std::vector<Ort::Value> dpInputs;
        dpInputs.push_back(tensor(ids, {1, tokens}));
        dpInputs.push_back(tensor(dpStyle_.values, dpStyle_.shape));
        dpInputs.push_back(tensor(textMask, {1, 1, tokens}));
        const float seconds = run(dp_, {"text_ids", "style_dp", "text_mask"}, dpInputs, "duration").front();

        std::vector<Ort::Value> encoderInputs;
        encoderInputs.push_back(tensor(ids, {1, tokens}));
        encoderInputs.push_back(tensor(ttl_.values, ttl_.shape));
        encoderInputs.push_back(tensor(textMask, {1, 1, tokens}));
        const char* embName = "text_emb";
        auto embedding = encoder_.Run(Ort::RunOptions{nullptr}, std::array{"text_ids", "style_ttl", "text_mask"}.data(),
                                      encoderInputs.data(), encoderInputs.size(), &embName, 1);

        const auto wanted = static_cast<std::int64_t>(seconds * static_cast<float>(rate_));
        lastFrames_ = (wanted + chunkSize_ - 1) / chunkSize_;
        std::vector<float> latent(static_cast<std::size_t>(channels_ * lastFrames_), 0.5F);
        std::vector<float> latentMask(static_cast<std::size_t>(lastFrames_), 1.0F);
        std::vector<float> total{static_cast<float>(steps)};
        for (int step = 0; step < steps; ++step) {
            std::vector<float> current{static_cast<float>(step)};
            std::vector<Ort::Value> inputs;
            inputs.push_back(tensor(latent, {1, channels_, lastFrames_}));
            inputs.push_back(std::move(embedding.front()));
            inputs.push_back(tensor(ttl_.values, ttl_.shape));
            inputs.push_back(tensor(latentMask, {1, 1, lastFrames_}));
            inputs.push_back(tensor(textMask, {1, 1, tokens}));
            inputs.push_back(tensor(current, {1}));
            inputs.push_back(tensor(total, {1}));
            latent =
                run(estimator_,
                    {"noisy_latent", "text_emb", "style_ttl", "latent_mask", "text_mask", "current_step", "total_step"},
                    inputs, "denoised_latent");
            embedding.front() = std::move(inputs[1]);
        }

        std::vector<Ort::Value> vocoderInputs;
        vocoderInputs.push_back(tensor(latent, {1, channels_, lastFrames_}));
        auto samples = run(vocoder_, {"latent"}, vocoderInputs, "wav_tts");
        samples.resize(static_cast<std::size_t>(wanted));

        // The generator runs on the speech at its own rate, every third sample of 48 kHz.
        std::vector<float> audio;
        for (std::size_t at = 0; at < samples.size(); at += static_cast<std::size_t>(rate_ / Watermark::rate))
            audio.push_back(samples[at]);
        std::vector<std::int32_t> message(AudioSeal::message().begin(), AudioSeal::message().end());
        std::vector<Ort::Value> markInputs;
        markInputs.push_back(tensor(audio, {1, 1, static_cast<std::int64_t>(audio.size())}));
        markInputs.push_back(tensor(message, {1, static_cast<std::int64_t>(message.size())}));
        return run(generator_, {"audio", "message"}, markInputs, "marked").size() * 3;
    }

    Ort::Env env_{OnnxEnvironment::make("bench")};
    Ort::Session dp_{nullptr}, encoder_{nullptr}, estimator_{nullptr}, vocoder_{nullptr}, generator_{nullptr};
    int rate_ = 0, chunkSize_ = 0;
    std::int64_t channels_ = 0, lastFrames_ = 0;
    StyleTensor ttl_, dpStyle_;
    std::vector<std::vector<std::int64_t>> chunks_;
};

// The same direct runs in a process of their own, forked before this one starts any thread: each byte sent makes one
// sentence and is answered by one byte. What an engine costs only because it runs in another process, whoever wrote
// that process.
class DirectChild {
public:
    DirectChild(const std::filesystem::path& modelDir, const std::string& sentence) {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serve(modelDir, sentence, toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        request_ = toChild[1];
        reply_ = fromChild[0];
        speak();  // answered once its sessions are made
    }

    ~DirectChild() {
        ::close(request_);
        ::close(reply_);
        ::waitpid(pid_, nullptr, 0);
    }

    void speak() {
        char byte = 1;
        if (::write(request_, &byte, 1) != 1 || ::read(reply_, &byte, 1) != 1) std::abort();
    }

private:
    [[noreturn]] static void serve(const std::filesystem::path& modelDir, const std::string& sentence, int requests,
                                   int replies) {
        DirectRuns direct(modelDir, sentence);
        platform::ThreadPlacement::keepOffPinnedProcessors();  // where the server runs its engine
        for (char byte = 0; ::read(requests, &byte, 1) == 1;) {
            byte = direct.speak() > 0 ? 1 : 0;
            if (::write(replies, &byte, 1) != 1) break;
        }
        std::_Exit(0);
    }

    pid_t pid_ = -1;
    int request_ = -1, reply_ = -1;
};

// The reply line as the server writes it.
std::string replyLine(const std::vector<float>& samples) {
    const nlohmann::json fields{{"id", 1},
                                {"ok", true},
                                {"seconds", static_cast<double>(samples.size()) / SpeechWav::rate},
                                {"mark_ms", 3},
                                {"synth_ms", 80}};
    return SpeechLine::write(fields, "pcm", samples) + '\n';
}

// The samples of a reply line as the client reads them.
std::size_t readReply(const std::string& line) {
    const auto reply = SpeechLine::read(line, "pcm", SpeechPCM::maxSamples);
    return reply.object.is_object() && reply.samples ? reply.samples->size() : 0;
}

// The line written whole into a pipe by one thread and read back by another in the client's reads of up to 1 MiB,
// split by the client's line splitter; gives the line's length.
std::size_t throughPipe(const std::string& line) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) std::abort();
    ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);  // as the server sizes its output
    std::thread writer([&] {
        (void)platform::writeWhole(ends[1], line);
        ::close(ends[1]);
    });
    LineSplitter lines(VoicegenServer::maxReplyLine);
    std::size_t got = 0;
    std::vector<char> buffer(std::size_t{1} << 20);
    for (ssize_t count; got == 0 && (count = ::read(ends[0], buffer.data(), buffer.size())) > 0;) {
        for (const auto& complete : lines.append({buffer.data(), static_cast<std::size_t>(count)}))
            got = complete.size();
    }
    writer.join();
    ::close(ends[0]);
    return got;
}

// The engine's sentence run by this thread from a processor that a worker of ONNX Runtime's pools is pinned to, and
// from the processors the workers leave, in turns; gives the two medians. Where the request woke it, the server's
// thread ran from a worker's processor most times.
// `own` is the processors this thread had before it was placed on those the workers leave, `left`.
std::pair<double, double> placement(int runs, const cpu_set_t& own, const cpu_set_t& left, Engine& engine,
                                    const std::string& sentence, std::size_t& sink) {
    cpu_set_t worker;
    CPU_ZERO(&worker);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&worker) == 0; ++cpu) {
        if (CPU_ISSET(cpu, &own) && !CPU_ISSET(cpu, &left)) CPU_SET(cpu, &worker);
    }
    if (CPU_COUNT(&left) == 0 || CPU_COUNT(&worker) == 0) return {0, 0};
    const auto from = [&](const cpu_set_t& processors) {
        return [&] {
            ::sched_setaffinity(0, sizeof processors, &processors);
            sink += engine.speak(sentence, lang, "F1", 1.0F, steps, 0.2).size();
        };
    };
    const auto turns = bench::timeInTurns(runs, std::chrono::milliseconds(50), from(worker), from(left));
    ::sched_setaffinity(0, sizeof left, &left);
    return {bench::median(turns.ours), bench::median(turns.direct)};
}

// Our steps, each timed `runs` times in this process and given as its median in milliseconds.
void printSteps(int runs, const cpu_set_t& own, const cpu_set_t& left, const std::filesystem::path& modelDir,
                const std::string& sentence, DirectRuns& direct, double ourCost) {
    Engine engine(modelDir.string(), EngineThreads::voiceCount());
    auto samples = engine.speak(sentence, lang, "F1", 1.0F, steps, 0.2);
    const auto median = [&](const auto& work) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) times.push_back(bench::milliseconds(work));
        return bench::median(times);
    };
    std::size_t sink = 0;
    const double text = median([&] {
        for (const auto& chunk : SupertonicText::chunks(sentence, lang))
            sink += SupertonicText::prepare(chunk, lang).size();
    });
    const double lengthCheck = median([&] { sink += engine.speaksLongerThan(sentence, lang, "F1", 1.0F, 0.2, 600); });
    // The mark's conversions to the generator's rate and back, as the watermark makes them, and the change added:
    // what marking does beyond the generator's run.
    const double mark = median([&] {
        const auto audio = SpeechWav::resample({samples.begin(), samples.end()}, SpeechWav::rate, Watermark::rate);
        const auto change = SpeechWav::resample(audio, Watermark::rate, SpeechWav::rate);
        std::vector<float> marked(samples.begin(), samples.end());
        for (std::size_t i = 0; i < std::min(marked.size(), change.size()); ++i)
            marked[i] = std::clamp(marked[i] + change[i], -1.0F, 1.0F);
        sink += marked.size();
    });
    std::vector<double> engineTimes, directTimes;
    for (int i = 0; i < runs; ++i) {
        engineTimes.push_back(
            bench::milliseconds([&] { sink += engine.speak(sentence, lang, "F1", 1.0F, steps, 0.2).size(); }));
        directTimes.push_back(bench::milliseconds([&] { sink += direct.speak(); }));
    }
    // A difference of long runs: of their least values, which the machine's load disturbs least.
    const auto least = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    const double engineRest = least(engineTimes) - least(directTimes) - text - mark;
    std::string line;
    const double encoding = median([&] { line = replyLine(samples); });
    const double pipe = median([&] { sink += throughPipe(line); });
    const double decoding = median([&] { sink += readReply(line); });
    const auto [onWorker, offWorkers] = placement(runs, own, left, engine, sentence, sink);
    const double all[] = {text, lengthCheck, mark, engineRest, encoding, pipe, decoding};
    double named = 0;
    for (const double step : all) named += step;
    std::printf(
        "our steps over %d runs in this process, medians (the rest of the engine: a difference of least times); "
        "%zu samples, a reply line of %zu bytes:\n",
        runs, samples.size(), line.size());
    std::printf("  text preparation                        %6.2f ms\n", text);
    std::printf("  length check (duration predictor again) %6.2f ms\n", lengthCheck);
    std::printf("  resampling and the change of the mark   %6.2f ms\n", mark);
    std::printf("  rest of the engine (noise, copies)      %6.2f ms\n", engineRest);
    std::printf("  encoding the reply                      %6.2f ms\n", encoding);
    std::printf("  the pipe                                %6.2f ms\n", pipe);
    std::printf("  decoding the reply                      %6.2f ms\n", decoding);
    std::printf("  not in these steps (processes, threads) %6.2f ms\n", ourCost - named);
    std::printf(
        "the engine run from a processor of a pinned ONNX Runtime worker: %.1f ms, from the processors the workers "
        "leave (where the server runs it): %.1f ms, %+.1f ms\n",
        onWorker, offWorkers, onWorker - offWorkers);
    if (sink == 0) std::printf("nothing was made\n");
}

}  // namespace

// The median of `runs` sentences of the engine in this process, with `threads` for each graph that speaks.
// The median of `runs` syntheses by an engine of `threads` threads, or of those the app's count gives now.
bench::Measured engineMedian(const std::filesystem::path& modelDir, const std::string& sentence, int runs,
                             std::optional<int> given) {
    const int threads = given.value_or(EngineThreads::voiceCount());
    Engine engine(modelDir.string(), threads);
    engine.speak(sentence, lang, "F1", 1.0F, steps, 0.2);  // warms the sessions: not measured
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        times.push_back(bench::milliseconds([&] { engine.speak(sentence, lang, "F1", 1.0F, steps, 0.2); }));
    }
    return {bench::median(times), threads};
}

int main(int argc, char** argv) {
    const bool busy = argc > 1 && std::string_view(argv[1]) == "--busy";
    const int first = busy ? 2 : 1;
    const int runs = argc > first ? std::atoi(argv[first]) : 20;
    const std::filesystem::path modelDir = argc > first + 1 ? argv[first + 1] : TOLVEX_BENCH_WIDE_VOICE;
    const std::string sentence = "The first sound of a translated sentence should follow its text at once.";
    if (busy) {
        std::printf("sentence: %zu characters, %d steps, %d runs\n", sentence.size(), steps, runs);
        bench::sweepUnderLoad(
            [&](std::optional<int> threads) { return engineMedian(modelDir, sentence, runs, threads); });
        return 0;
    }

    DirectChild child(modelDir, sentence);
    DirectRuns direct(modelDir, sentence);
    test::TempDir cache;
    LocalCapacity capacity;
    VoicegenServer voice(modelDir, cache / "cache", false, capacity);
    voice.start(Supertonic::Device::cpu);
    std::size_t ours = 0, theirs = 0;
    std::vector<double> inServer, aroundServer;  // the server's own milliseconds, and the rest of each request's
    const auto throughServer = [&] {
        const double total = bench::milliseconds([&] {
            ours = voice.synthesize(sentence, lang, "supertonic:F1", 1.0, 0.2, steps, Supertonic::Device::cpu).size();
        });
        inServer.push_back(voice.lastWorked().value_or(0) * 1000);
        aroundServer.push_back(total - inServer.back());
    };
    throughServer();
    direct.speak();
    // The direct runs from where the server runs its engine. Placed only now: a thread inherits the processors of
    // the one that starts it, and the client's threads are started by now.
    cpu_set_t own;
    ::sched_getaffinity(0, sizeof own, &own);
    const cpu_set_t left = platform::ThreadPlacement::unpinnedProcessors();
    if (CPU_COUNT(&left) > 0) ::sched_setaffinity(0, sizeof left, &left);

    const auto turns =
        bench::timeInTurns(runs, std::chrono::milliseconds(50), throughServer, [&] { theirs = direct.speak(); });
    const double server = bench::median(turns.ours);
    const double raw = bench::median(turns.direct);
    // The floor of any engine in a process of its own, timed in turns with the direct runs as the server was.
    const auto apart = bench::timeInTurns(
        runs, std::chrono::milliseconds(50), [&] { child.speak(); }, [&] { theirs = direct.speak(); });
    std::printf(
        "sentence: %zu characters, %lld latent frames, %d steps; samples: %zu through the server, "
        "%zu direct\n",
        sentence.size(), static_cast<long long>(direct.frames()), steps, ours, theirs);
    std::printf(
        "medians over %d runs: VoicegenServer %.1f ms, direct ONNX Runtime %.1f ms, ratio %.3f, our cost %.1f ms\n",
        runs, server, raw, server / raw, server - raw);
    std::printf("of a request through the server: the engine %.1f ms (its reply's synth_ms), around it %.1f ms\n",
                bench::median(inServer), bench::median(aroundServer));
    std::printf(
        "the same direct runs in a process of their own: %.1f ms against %.1f ms in this one, ratio %.3f; "
        "the server against them: ratio %.3f\n",
        bench::median(apart.ours), bench::median(apart.direct), bench::median(apart.ours) / bench::median(apart.direct),
        server / bench::median(apart.ours));
    printSteps(runs, own, left, modelDir, sentence, direct, server - raw);
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    return 0;
}
