#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Process.hpp"
#include "Platform/ProcessInfo.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path voicegenProgram = test::helperDir() / "voicegen_server";
const fs::path voicegenModel = test::testGraphsDir() / "voice" / "supertonic-3";

fs::path voicegenVariant(const std::string& name) { return test::testGraphsDir() / "voice" / "variants" / name; }

// The built program with pipes to its standard input and output; its standard error goes nowhere.
class VoicegenRun {
public:
    explicit VoicegenRun(std::vector<std::string> arguments,
                         std::optional<platform::Process::Environment> environment = std::nullopt) {
        platform::Process::Pipes pipes;
        process_ = platform::Process::launch({.executable = voicegenProgram,
                                              .arguments = std::move(arguments),
                                              .environment = std::move(environment),
                                              .input = platform::Process::Stream::pipe,
                                              .output = platform::Process::Stream::pipe},
                                             &pipes);
        input_ = std::move(pipes.input);
        output_ = std::move(pipes.output);
    }
    ~VoicegenRun() {
        if (process_->isRunning()) process_->signal(SIGKILL);
    }

    // Writes the line and a line feed, however long it is.
    void send(std::string_view line) {
        write(line);
        write("\n");
    }

    // Writes the bytes as they are.
    void write(std::string_view data) {
        for (std::size_t written = 0; written < data.size();) {
            pollfd ready{input_.get(), POLLOUT, 0};
            ASSERT_GT(::poll(&ready, 1, 60'000), 0) << "the server reads nothing";
            const auto count = ::write(input_.get(), data.data() + written, data.size() - written);
            if (count < 0 && errno == EAGAIN) continue;
            ASSERT_GT(count, 0) << "the server's input is closed";
            written += static_cast<std::size_t>(count);
        }
    }

    // The next line of output; none at its end or after a minute without one.
    std::optional<std::string> readLine() {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                auto line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{output_.get(), POLLIN, 0};
            if (::poll(&ready, 1, 60'000) <= 0) return std::nullopt;
            char chunk[65536];
            const auto count = ::read(output_.get(), chunk, sizeof(chunk));
            if (count < 0 && errno == EAGAIN) continue;
            if (count <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    json readReply() {
        const auto line = readLine();
        return line ? json::parse(*line) : json();
    }

    // Sends one request and reads its reply.
    json ask(const json& request) {
        send(request.dump());
        return readReply();
    }

    void closeInput() { input_.reset(); }
    pid_t pid() const { return process_->pid(); }
    int exitStatus() { return process_->waitUntilExit().status; }

private:
    std::shared_ptr<platform::Process> process_;
    platform::UniqueFd input_;
    platform::UniqueFd output_;
    std::string buffer_;
};

std::vector<std::string> serving(const fs::path& model = voicegenModel) { return {"--model-dir", model.string()}; }

// A copy of the test voice model with one file replaced by a variant.
fs::path voicegenModelWith(const test::TempDir& dir, const std::string& file, const std::string& variant) {
    const auto model = dir / "supertonic-3";
    fs::copy(voicegenModel, model, fs::copy_options::recursive);
    fs::copy_file(voicegenVariant(variant), model / file, fs::copy_options::overwrite_existing);
    return model;
}

std::size_t voicegenSamples(const json& reply) {
    const auto pcm = SpeechPCM::decode(reply.value("pcm", ""), SpeechPCM::maxSamples);
    return pcm ? pcm->size() : 0;
}

// The samples of the reply to `request`, which must succeed: speed and pause show in the length of what the test
// model says (0.05 s a token, pauses between paragraphs, the model's speed capped at 1.1).
std::size_t voicegenSpokenSamples(VoicegenRun& server, json request) {
    const auto reply = server.ask(request);
    EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
    return voicegenSamples(reply);
}

TEST(VoicegenServer, AnswersEachLineAsTheProtocolSays) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply(), (json{{"type", "ready"}, {"device", "cpu"}}));

    // Lines that are not JSON objects get no reply: the next reply is the next object's.
    for (const std::string line : {"not json", "", "[1, 2]", "42", "{\"id\": "}) server.send(line);
    EXPECT_EQ(server.ask({{"id", "after"}}), (json{{"id", "after"}, {"ok", false}, {"error", "text is required"}}));

    struct Case {
        json request;
        json reply;  // its keys as they must be; only `ok` and the keys given are compared
    };
    const std::vector<Case> cases{
        {{{"text", 5}}, {{"id", 0}, {"ok", false}, {"error", "text is required"}}},
        {{{"id", 7}, {"text", "Hi."}, {"lang", "xx"}},
         {{"id", 7}, {"ok", false}, {"error", "Supertonic does not speak xx"}}},
        {{{"id", 1.5}, {"text", "Hi."}, {"lang", "XY-z"}},
         {{"id", 1.5}, {"ok", false}, {"error", "Supertonic does not speak xy"}}},
        {{{"id", "v"}, {"text", "Hi."}, {"voice", "Z9"}}, {{"id", "v"}, {"ok", false}, {"error", "unknown voice Z9"}}},
        {{{"id", nullptr}, {"text", "Hi."}, {"voice", "f1"}},
         {{"id", nullptr}, {"ok", false}, {"error", "unknown voice f1"}}},
        {{{"id", {1, 2}}, {"mark", ""}}, {{"id", {1, 2}}, {"ok", false}, {"error", "no speech to mark"}}},
        {{{"mark", "***"}}, {{"id", 0}, {"ok", false}, {"error", "no speech to mark"}}},
        {{{"mark", "AAAA"}}, {{"id", 0}, {"ok", false}, {"error", "no speech to mark"}}},
        {{{"text", ""}}, {{"id", 0}, {"ok", false}, {"error", "no speech for this text"}}},
        {{{"id", "s"}, {"text", "Hi."}, {"lang", "EN-us"}, {"voice", 3}}, {{"id", "s"}, {"ok", true}}},
        {{{"id", 9}, {"text", "Hi."}, {"mark", 5}}, {{"id", 9}, {"ok", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.dump());
        const auto reply = server.ask(c.request);
        for (const auto& [key, value] : c.reply.items()) EXPECT_EQ(reply[key], value) << key;
        if (c.reply["ok"] == true) {
            EXPECT_GT(voicegenSamples(reply), 0u);
            EXPECT_TRUE(reply["synth_ms"].is_number_integer());
            EXPECT_TRUE(reply["mark_ms"].is_number_integer());
        }
    }

    // A mark reply holds as many samples as were sent, and says how long they last.
    const std::vector<float> speech(12000, 0.25F);
    const auto marked = server.ask({{"id", 3}, {"mark", SpeechPCM::encode(speech)}});
    EXPECT_EQ(marked["ok"], true);
    EXPECT_EQ(voicegenSamples(marked), speech.size());
    EXPECT_DOUBLE_EQ(marked["seconds"].get<double>(), 0.25);
    EXPECT_TRUE(marked["mark_ms"].is_number_integer());
}

json voicegenFailure(const json& id, const std::string& error) { return {{"id", id}, {"ok", false}, {"error", error}}; }

// Megabytes the server holds now (VmRSS) or held at most (VmHWM).
double voicegenMegabytes(const VoicegenRun& server, std::string_view field) {
    return static_cast<double>(test::memoryKilobytes(server.pid(), field)) / 1024;
}

// The longest request line the server reads: a mark of 600 s in base64, and room to spare.
constexpr double voicegenLongestLineMegabytes = 153'604'096 / 1048576.0;

// A line that never ends is refused as soon as it passes the longest request and not kept: 200 MB of it leave the
// server holding what it held when ready, and at most twice the longest line on the way (the room of a growing
// line doubles). All up to its line feed is skipped, even what looks like a request, and the next line is served.
TEST(VoicegenServer, RefusesALineTooLongAsSoonAsItIsAndServesTheNext) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply()["type"], "ready");
    const double ready = voicegenMegabytes(server, "VmRSS");
    const double readyOwn = voicegenMegabytes(server, "RssAnon");  // without the pages of its files
    const std::string megabyte(1 << 20, 'x');
    for (int i = 0; i < 200; ++i) server.write(megabyte);
    EXPECT_EQ(server.readReply(), voicegenFailure(0, "the request is too long"));
    EXPECT_LT(voicegenMegabytes(server, "RssAnon") - readyOwn, 64);
    EXPECT_LT(voicegenMegabytes(server, "VmHWM") - ready, 2 * voicegenLongestLineMegabytes + 32);
    server.send(R"({"id": "skipped"})");
    EXPECT_EQ(server.ask({{"id", "next"}}), voicegenFailure("next", "text is required"));
}

// A 100 MB request is read and answered, and its memory goes back once it is: the reply to the next one finds the
// server holding what it held when ready. Whether the allocator hands freed memory back by itself depends on what
// it freed before, so the server runs with an allocator that keeps it all (as it does after some requests). Kept, it
// would be 70 MB more of the server's own memory; the pages of its libraries and model, which a busy machine takes
// back and hands again as they are used, are not counted.
TEST(VoicegenServer, GivesALongLinesMemoryBackOnceItIsAnswered) {
    auto environment = platform::ProcessInfo::environment();
    environment["GLIBC_TUNABLES"] = "glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=4294967295";
    VoicegenRun server(serving(), environment);
    ASSERT_EQ(server.readReply()["type"], "ready");
    const double ready = voicegenMegabytes(server, "RssAnon");
    EXPECT_EQ(server.ask({{"id", 1}, {"note", std::string(100 << 20, 'x')}}), voicegenFailure(1, "text is required"));
    EXPECT_EQ(server.ask({{"id", 2}}), voicegenFailure(2, "text is required"));
    EXPECT_LT(voicegenMegabytes(server, "RssAnon") - ready, 32);
}

// Nesting deeper than any request is refused before the request is read; brackets in strings are only text.
TEST(VoicegenServer, RefusesARequestNestedTooDeeplyAndServesOn) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply()["type"], "ready");
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        std::string id;  // JSON text
        json reply;
    };
    const std::vector<Case> cases{
        {nested(50'000), voicegenFailure(0, "the request is nested too deeply")},
        {nested(64), voicegenFailure(0, "the request is nested too deeply")},
        {nested(63), voicegenFailure(json::parse(nested(63)), "text is required")},
        {json(std::string(50'000, '[')).dump(), voicegenFailure(std::string(50'000, '['), "text is required")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.substr(0, 80));
        server.send(R"({"id": )" + c.id + "}");
        const auto reply = server.readReply();
        EXPECT_TRUE(reply == c.reply) << reply.dump().substr(0, 200);
    }
}

// A text whose speech would pass 600 s is refused before its speech is made: the test model speaks 0.05 s a
// token, so 30 KB of text would be 25 minutes.
TEST(VoicegenServer, RefusesATextTooLongToSpeakBeforeMakingItsSpeech) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply()["type"], "ready");
    const double ready = voicegenMegabytes(server, "VmRSS");
    std::string text;
    while (text.size() < 30'000) text += "Some words. ";
    EXPECT_EQ(server.ask({{"id", 4}, {"text", text}}), voicegenFailure(4, "the speech is too long"));
    EXPECT_LT(voicegenMegabytes(server, "VmHWM") - ready, 64);
    EXPECT_EQ(server.ask({{"id", 5}, {"text", "Short."}})["ok"], true);
}

TEST(VoicegenServer, UsesDefaultsAndLimitsForTheSpeakingSettings) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply()["type"], "ready");
    const std::string text = "Plain words.";
    const auto plain = [&](json settings) {
        settings["text"] = text;
        return voicegenSpokenSamples(server, settings);
    };
    const auto reply = server.ask({{"text", text}});
    EXPECT_EQ(reply["id"], 0);
    EXPECT_DOUBLE_EQ(reply["seconds"].get<double>(), voicegenSamples(reply) / 48000.0);
    // The defaults: F1, English, speed 1.05, 8 steps.
    EXPECT_EQ(voicegenSamples(reply), plain({{"speed", 1.05}, {"steps", 8}, {"voice", "F1"}, {"lang", "en"}}));
    EXPECT_EQ(plain({{"speed", "fast"}}), voicegenSamples(reply));
    EXPECT_EQ(plain({{"speed", 9}}), plain({{"speed", 2.5}}));
    EXPECT_EQ(plain({{"speed", 0.1}}), plain({{"speed", 0.5}}));
    EXPECT_EQ(plain({{"speed", true}}), plain({{"speed", 1}}));
    EXPECT_NE(plain({{"speed", 0.5}}), plain({{"speed", 1}}));

    const std::string twoParts = "One part.\n\nAnd another.";
    const auto paused = [&](json pause) {
        return voicegenSpokenSamples(server, {{"text", twoParts}, {"pause", pause}});
    };
    const auto joined = paused(0);
    EXPECT_EQ(paused(-1), joined);
    EXPECT_EQ(paused(false), joined);
    EXPECT_EQ(paused(true), joined + 48000);
    EXPECT_EQ(paused(10), joined + 3 * 48000);
    EXPECT_EQ(paused("long"), joined + 14400);
    EXPECT_EQ(voicegenSpokenSamples(server, {{"text", twoParts}}), joined + 14400);
}

// The estimator of this model makes the tone (steps run) ÷ 100 loud.
TEST(VoicegenServer, RoundsAndLimitsTheSteps) {
    test::TempDir dir;
    VoicegenRun server(
        serving(voicegenModelWith(dir, "onnx/vector_estimator.onnx", "vector_estimator_hundredths.onnx")));
    ASSERT_EQ(server.readReply()["type"], "ready");
    // The request's steps, none when `steps` is discarded.
    const auto level = [&](json steps) {
        json request{{"text", "Count the steps."}};
        if (!steps.is_discarded()) request["steps"] = steps;
        const auto reply = server.ask(request);
        const auto samples =
            SpeechPCM::decode(reply.value("pcm", ""), SpeechPCM::maxSamples).value_or(std::vector<float>{});
        float peak = 0;
        for (const float sample : samples) peak = std::max(peak, std::abs(sample));
        return std::round(peak * 100);
    };
    struct Case {
        json steps;
        float run;
    };
    for (const auto& c : {Case{20, 12}, Case{2.5, 3}, Case{true, 8}, Case{"x", 8}, Case{nullptr, 8}, Case{-4, 2},
                          Case{json::value_t::discarded, 8}}) {
        SCOPED_TRACE(c.steps.dump());
        EXPECT_EQ(level(c.steps), c.run);
    }
}

// The threads of the running server.
std::size_t voicegenThreads(pid_t pid) {
    const auto tasks = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task");
    return static_cast<std::size_t>(std::distance(fs::begin(tasks), fs::end(tasks)));
}

// The count given reaches each of the four graphs that speak: one thread more for each makes four more workers.
TEST(VoicegenServer, RunsEachSpeakingGraphWithTheThreadsItIsGiven) {
    const auto threadsWith = [](const std::string& count) {
        auto arguments = serving();
        arguments.insert(arguments.end(), {"--threads", count});
        VoicegenRun server(arguments);
        EXPECT_EQ(server.readReply()["type"], "ready");
        EXPECT_EQ(server.ask({{"id", 1}, {"text", "Hello there."}}).value("ok", false), true);
        return voicegenThreads(server.pid());
    };
    const std::size_t two = threadsWith("2");
    EXPECT_EQ(threadsWith("3"), two + 4);
    EXPECT_EQ(threadsWith("5"), two + 12);
}

// ONNX Runtime pins each worker of its pools to a processor of its own; the thread that runs the requests keeps to
// the processors no worker is pinned to, where it holds none of them off its share.
TEST(VoicegenServer, RunsItsRequestsOffTheProcessorsItsWorkersArePinnedTo) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply()["type"], "ready");
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(server.pid()) + "/task")) {
        const auto tid = static_cast<pid_t>(std::stoi(task.path().filename().string()));
        cpu_set_t mask;
        if (tid == server.pid() || ::sched_getaffinity(tid, sizeof mask, &mask) != 0) continue;
        if (CPU_COUNT(&mask) < CPU_COUNT(&all)) CPU_OR(&pinned, &pinned, &mask);
    }
    if (CPU_COUNT(&pinned) == 0) GTEST_SKIP() << "ONNX Runtime pins no worker on this machine";
    cpu_set_t requests;
    ASSERT_EQ(::sched_getaffinity(server.pid(), sizeof requests, &requests), 0);
    cpu_set_t free;
    CPU_XOR(&free, &all, &pinned);
    CPU_AND(&free, &free, &all);
    if (CPU_COUNT(&free) == 0) {
        // Every processor has a worker (two processors, two pools): the thread stays where it may run.
        EXPECT_TRUE(CPU_EQUAL(&requests, &all));
    } else {
        cpu_set_t shared;
        CPU_AND(&shared, &requests, &pinned);
        EXPECT_GT(CPU_COUNT(&requests), 0);
        EXPECT_EQ(CPU_COUNT(&shared), 0);
    }
    EXPECT_EQ(server.ask({{"id", 1}, {"text", "Hello there."}}).value("ok", false), true);
}

TEST(VoicegenServer, AnswersTheRequestInHandThenEndsWithItsInput) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply()["type"], "ready");
    server.send(R"({"id": 1, "text": "The last words."})"
                "\r");
    server.closeInput();
    const auto reply = server.readReply();
    EXPECT_EQ(reply["id"], 1);
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(server.readLine(), std::nullopt);
    EXPECT_EQ(server.exitStatus(), 0);
}

// The same words from a 44.1 kHz model come out at 48 kHz, as long as from a 48 kHz one.
TEST(VoicegenServer, SpeaksAt48kHzWhateverTheModelsRate) {
    test::TempDir dir;
    const json request{{"text", "Some plain words."}, {"speed", 1}};
    VoicegenRun native(serving());
    VoicegenRun resampled(serving(voicegenModelWith(dir, "onnx/tts.json", "tts_44100.json")));
    ASSERT_EQ(native.readReply()["type"], "ready");
    ASSERT_EQ(resampled.readReply()["type"], "ready");
    const auto expected = static_cast<double>(voicegenSpokenSamples(native, request));
    EXPECT_NEAR(static_cast<double>(voicegenSpokenSamples(resampled, request)), expected, 3);
}

TEST(VoicegenServer, ServesOnAfterARequestMeetsABrokenGraphOrStyle) {
    struct Case {
        std::string file, variant;
    };
    for (const auto& c : {Case{"onnx/vector_estimator.onnx", "vector_estimator_doubled.onnx"},
                          Case{"onnx/text_encoder.onnx", "text_encoder_no_output.onnx"},
                          Case{"voice_styles/F1.json", "style_not_fitting.json"}}) {
        SCOPED_TRACE(c.variant);
        test::TempDir dir;
        VoicegenRun server(serving(voicegenModelWith(dir, c.file, c.variant)));
        ASSERT_EQ(server.readReply()["type"], "ready");
        const auto failed = server.ask({{"id", 1}, {"text", "Hello."}});
        EXPECT_EQ(failed["ok"], false);
        EXPECT_FALSE(failed.value("error", "").empty());
        // The next line is served: a mark, or a voice whose style is whole.
        EXPECT_EQ(server.ask({{"id", 2}, {"mark", SpeechPCM::encode(std::vector<float>(480, 0.1F))}})["ok"], true);
    }
}

TEST(VoicegenServer, MarksOnlyInMarkOnlyMode) {
    test::TempDir dir;
    const auto model = dir / "marker";
    fs::create_directories(model / "watermark");
    fs::copy_file(voicegenModel / "watermark" / "audioseal_generator_16bits.onnx",
                  model / "watermark" / "audioseal_generator_16bits.onnx");
    VoicegenRun server({"--mark-only", "--model-dir", model.string()});
    EXPECT_EQ(server.readReply(), (json{{"type", "ready"}, {"device", "cpu"}}));
    EXPECT_EQ(server.ask({{"id", 1}, {"text", "Hi."}}),
              (json{{"id", 1}, {"ok", false}, {"error", "only marking: Supertonic is not loaded"}}));
    EXPECT_EQ(server.ask({{"id", 2}, {"mark", ""}})["error"], "no speech to mark");
    const auto marked = server.ask({{"id", 3}, {"mark", SpeechPCM::encode(std::vector<float>(4800, 0.5F))}});
    EXPECT_EQ(voicegenSamples(marked), 4800u);
    EXPECT_DOUBLE_EQ(marked["seconds"].get<double>(), 0.1);
}

TEST(VoicegenServer, StartsOrExitsAsTheCommandLineSays) {
    test::TempDir dir;
    fs::create_directories(dir / "empty");
    struct Case {
        std::vector<std::string> arguments;
        json firstLine;  // only `type` (and `device`, `error` when given) are compared
        int status;      // the exit status once the input is closed
    };
    const std::vector<Case> cases{
        {{"--device", "gpu", "--model-dir"}, {{"type", "error"}, {"error", "--model-dir is required"}}, 2},
        {{}, {{"type", "error"}, {"error", "--model-dir is required"}}, 2},
        {{"--model-dir", (dir / "empty").string()}, {{"type", "error"}}, 1},
        {{"--mark-only", "--model-dir", (dir / "empty").string()}, {{"type", "error"}}, 1},
        {{"--model-dir", voicegenModel.string(), "--device", "GPU"}, {{"type", "ready"}, {"device", "cpu"}}, 0},
        {{"--device", "gpu", "--cache-dir", dir.path().string(), "--model-dir", voicegenModel.string()},
         {{"type", "ready"}, {"device", "cpu"}},
         0},
        {{"--detect", (dir / "none.wav").string(), "--model-dir", voicegenModel.string()}, {{"type", "ready"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json(c.arguments).dump());
        VoicegenRun server(c.arguments);
        const auto first = server.readReply();
        for (const auto& [key, value] : c.firstLine.items()) EXPECT_EQ(first[key], value) << key;
        if (c.firstLine["type"] == "error") {
            EXPECT_FALSE(first.value("error", "").empty());
        }
        server.closeInput();
        EXPECT_EQ(server.readLine(), std::nullopt);
        EXPECT_EQ(server.exitStatus(), c.status);
    }
}

TEST(VoicegenServer, DetectionPrintsOneObjectAndExitsZero) {
    test::TempDir dir;
    const auto wav = dir / "speech.wav";
    std::ofstream(wav, std::ios::binary) << SpeechWav::data(std::vector<float>(16000, 0.1F), 16000);
    const auto detector = test::testGraphsDir() / "detector.onnx";
    struct Case {
        std::vector<std::string> arguments;
        std::string key;  // a key the one line holds
    };
    for (const auto& c : {Case{{"--detect", wav.string(), "--detector", detector.string()}, "detected_share"},
                          Case{{"--detector", detector.string(), "--detect", (dir / "none.wav").string()}, "error"},
                          Case{{"--detect", wav.string(), "--detector", (dir / "none.onnx").string()}, "error"}}) {
        SCOPED_TRACE(json(c.arguments).dump());
        VoicegenRun server(c.arguments);
        const auto result = server.readReply();
        EXPECT_TRUE(result.contains(c.key)) << result.dump();
        if (c.key == "error") {
            EXPECT_EQ(result["type"], "error");
        }
        EXPECT_EQ(server.readLine(), std::nullopt);
        EXPECT_EQ(server.exitStatus(), 0);
    }
}

// The shared libraries the process has mapped, by file name.
std::vector<std::string> voicegenLibraries(pid_t pid) {
    std::vector<std::string> libraries;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto name = fs::path(line.substr(std::min(line.find('/'), line.size()))).filename().string();
        if (name.find(".so") != std::string::npos && std::ranges::find(libraries, name) == libraries.end())
            libraries.push_back(name);
    }
    return libraries;
}

// The server loads what its graphs, its text and its sound files need, and not the network, sound server, keyring
// and book libraries of the rest of the program: each would be mapped and relocated at each of its starts.
TEST(VoicegenServer, LoadsNoLibraryThatOnlyTheRestOfTheProgramUses) {
    VoicegenRun server(serving());
    ASSERT_EQ(server.readReply()["type"], "ready");
    const auto libraries = voicegenLibraries(server.pid());
    EXPECT_TRUE(std::ranges::any_of(libraries, [](const auto& name) { return name.starts_with("libonnxruntime"); }));
    for (const auto* unused : {"libcurl", "libssl", "libcrypto", "libpulse", "libsecret", "libglib", "libFLAC",
                               "libcld2", "libexpat", "libz."}) {
        EXPECT_FALSE(std::ranges::any_of(libraries, [&](const auto& name) { return name.starts_with(unused); }))
            << unused;
    }
}

// Every file under `folder`, by its path inside it.
std::vector<std::string> voicegenFilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string());
    return files;
}

// Speaking, marking and detecting, the server writes nothing into the user's folders: no runtime of the graphs keeps
// an identifier or a store of its events there.
TEST(VoicegenServer, LeavesTheUsersFoldersAsTheyWereInEveryMode) {
    test::TempDir dir;
    const auto wav = dir / "speech.wav";
    std::ofstream(wav, std::ios::binary) << SpeechWav::data(std::vector<float>(16000, 0.1F), 16000);
    const auto marker = dir / "marker";
    fs::create_directories(marker / "watermark");
    fs::copy_file(voicegenModel / "watermark" / "audioseal_generator_16bits.onnx",
                  marker / "watermark" / "audioseal_generator_16bits.onnx");
    struct Case {
        std::vector<std::string> arguments;
        json request;  // none for a detection, which answers at once
    };
    const std::vector<Case> cases{
        {serving(), {{"id", 1}, {"text", "Hi."}, {"lang", "en"}}},
        {{"--mark-only", "--model-dir", marker.string()},
         {{"id", 2}, {"mark", SpeechPCM::encode(std::vector<float>(4800, 0.5F))}}},
        {{"--detect", wav.string(), "--detector", (test::testGraphsDir() / "detector.onnx").string()}, json()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json(c.arguments).dump());
        test::TempDir user;
        auto environment = platform::ProcessInfo::environment();
        environment.erase("ORT_DISABLE_TELEMETRY");
        environment["HOME"] = user.path().string();
        for (const auto* folder : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment[folder] = (user / folder).string();
        VoicegenRun server(c.arguments, environment);
        const auto first = server.readReply();
        if (!c.request.is_null()) {
            EXPECT_EQ(first["type"], "ready") << first.dump();
            EXPECT_EQ(server.ask(c.request).value("ok", false), true);
        }
        server.closeInput();
        EXPECT_EQ(server.readLine(), std::nullopt);
        EXPECT_EQ(server.exitStatus(), 0);
        EXPECT_EQ(voicegenFilesUnder(user.path()), std::vector<std::string>());
    }
}

}  // namespace
}  // namespace tolvex
