// vadscan <silero model> [--pad-ms N] [--silence-ms N] [--frames]
//
// Reads one whole recording as raw 16-kHz mono 32-bit float samples from standard input, runs whisper.cpp's
// Silero voice-activity detector over it on the CPU and prints one line of JSON:
//   {"segments":[[start,end,p],...]}            times in seconds, p the upper quartile of the frame probabilities
//   {"segments":[...],"frames":[...],"length":L} with --frames
// Exit 0 after a printed result; 1 after a message on standard error (usage, input over an hour, model not
// loaded, detector failure). The model is loaded only after the whole input has been read, so empty input gives
// the empty result whatever the model path.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <whisper.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int sampleRate = 16000;
constexpr size_t maxSamples = 57'600'000;  // one hour
constexpr size_t blockSamples = 4096;

struct Settings {
    const char* model = nullptr;
    int padMs = 300;
    int silenceMs = 500;
    bool frames = false;
};

int fail(const char* message) {
    fputs(message, stderr);
    return 1;
}

int usage() {
    return fail(
        "usage: vadscan <silero model> [--pad-ms N] [--silence-ms N] [--frames]  (16-kHz mono float32 on stdin)\n");
}

std::optional<Settings> parse(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    Settings settings;
    settings.model = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--frames") {
            settings.frames = true;
        } else if ((option == "--pad-ms" || option == "--silence-ms") && i + 1 < argc) {
            (option == "--pad-ms" ? settings.padMs : settings.silenceMs) = atoi(argv[++i]);
        } else {
            return std::nullopt;
        }
    }
    // As unsigned numbers, so negative values are out of bounds too.
    if (static_cast<unsigned>(settings.padMs) > 10000 || static_cast<unsigned>(settings.silenceMs) > 60000) {
        return std::nullopt;
    }
    return settings;
}

// The whole of standard input as samples; a trailing partial sample is dropped and a read error ends the input.
// Absent when the input is longer than an hour.
std::optional<std::vector<float>> readSamples() {
    std::vector<float> samples;
    float block[blockSamples];
    size_t count;
    while ((count = fread(block, sizeof(float), blockSamples, stdin)) > 0) {
        samples.insert(samples.end(), block, block + count);
        if (samples.size() > maxSamples) return std::nullopt;
    }
    return samples;
}

// The upper quartile of the frame probabilities that fall inside [start, end), or 1 when none does.
double confidence(const float* probs, int count, double frameSeconds, double start, double end) {
    std::vector<float> inside;
    for (auto j = static_cast<long>(start / frameSeconds); j < count && j * frameSeconds < end; ++j) {
        inside.push_back(probs[j]);
    }
    if (inside.empty()) return 1.0;
    std::sort(inside.begin(), inside.end());
    return inside[static_cast<size_t>(0.75 * static_cast<double>(inside.size()))];
}

void printResult(whisper_vad_context* context, whisper_vad_segments* segments, size_t sampleCount, bool frames) {
    const int count = whisper_vad_n_probs(context);
    const float* probs = whisper_vad_probs(context);
    const double length = static_cast<double>(sampleCount) / sampleRate;
    const double frameSeconds = length / count;
    fputs("{\"segments\":[", stdout);
    for (int i = 0; i < whisper_vad_segments_n_segments(segments); ++i) {
        // The library gives hundredths of a second.
        const double start = std::max(0.0, whisper_vad_segments_get_segment_t0(segments, i) / 100.0);
        const double end = std::min(length, whisper_vad_segments_get_segment_t1(segments, i) / 100.0);
        const double p = count > 0 ? confidence(probs, count, frameSeconds, start, end) : 1.0;
        printf("%s[%.3f,%.3f,%.3f]", i > 0 ? "," : "", start, end, p);
    }
    fputs("]", stdout);
    if (frames) {
        fputs(",\"frames\":[", stdout);
        for (int i = 0; i < count; ++i) printf("%s%.3f", i > 0 ? "," : "", probs[i]);
        printf("],\"length\":%.3f", length);
    }
    fputs("}\n", stdout);
}

void quiet(ggml_log_level, const char*, void*) {}

}  // namespace

int main(int argc, char** argv) {
    const auto settings = parse(argc, argv);
    if (!settings) return usage();

    whisper_log_set(quiet, nullptr);
    setenv("GGML_METAL_DEVICES", "0", 1);  // no Metal devices for the library: the detector runs on the CPU

    const auto samples = readSamples();
    if (!samples) return fail("vadscan: the recording is longer than an hour\n");
    if (samples->empty()) {
        fputs("{\"segments\":[]}\n", stdout);
        return 0;
    }

    auto contextParams = whisper_vad_default_context_params();
    contextParams.n_threads = 1;
    contextParams.use_gpu = false;
    whisper_vad_context* context = whisper_vad_init_from_file_with_params(settings->model, contextParams);
    if (!context) return fail("vadscan: the model could not be loaded\n");

    auto params = whisper_vad_default_params();
    params.threshold = 0.2f;
    params.min_silence_duration_ms = settings->silenceMs;
    params.speech_pad_ms = settings->padMs;

    whisper_vad_segments* segments = nullptr;
    if (whisper_vad_detect_speech(context, samples->data(), static_cast<int>(samples->size()))) {
        segments = whisper_vad_segments_from_probs(context, params);
    }
    if (!segments) {
        whisper_vad_free(context);
        return fail("vadscan: the detector failed\n");
    }
    printResult(context, segments, samples->size(), settings->frames);
    whisper_vad_free_segments(segments);
    whisper_vad_free(context);
    return 0;
}
