// How much our local recognition path adds to a request: the time from transcribe() to text for a 5 s clip through
// the server pool and our client, against the same running whisper-server called directly with one plain
// multipart request. Prints the medians and their ratio.
//
//   bench_whisper [runs] [model.bin] [vad.bin]
//   bench_whisper --busy [runs] [model.bin] [vad.bin]
//
// `--busy` measures the thread count instead: the direct request to whisper-server with the threads the app gives
// it against each count of a small sweep, with the machine as it is and with one other process spinning on one of
// the processors this one may use.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "BenchSupport.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/FreePort.hpp"
#include "Recognition/Dictation.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "ThreadSweep.hpp"

namespace {

using namespace tolvex;
using bench::median;
using bench::timeInTurns;
using namespace std::chrono_literals;

// The same pause before every request of both ways.
constexpr auto pauseBefore = 50ms;

std::vector<float> clip(double seconds) {
    std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = 0.3f * std::sin(0.05f * static_cast<float>(k)) * std::sin(0.0004f * static_cast<float>(k));
    return samples;
}

// Greedy decoding without temperature fallback: the same input then costs the server the same work every time,
// whichever way it is sent.
const WhisperOptions options{.language = "en", .fast = true, .vad = false};

// One multipart POST of the WAV and the same form fields our client sends, straight to the server.
void postDirectly(int port, const std::string& key, const std::string& wav) {
    CURL* curl = curl_easy_init();
    curl_mime* form = curl_mime_init(curl);
    curl_mimepart* file = curl_mime_addpart(form);
    curl_mime_name(file, "file");
    curl_mime_filename(file, "audio.wav");
    curl_mime_type(file, "audio/wav");
    curl_mime_data(file, wav.data(), wav.size());
    auto fields = WhisperServer::fields(options);
    fields.emplace_back("response_format", "text");
    for (const auto& [name, value] : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, name.c_str());
        curl_mime_data(part, value.c_str(), CURL_ZERO_TERMINATED);
    }
    const std::string authorization = "Authorization: Bearer " + key;
    curl_slist* headers = curl_slist_append(nullptr, authorization.c_str());
    headers = curl_slist_append(headers, "Expect:");  // no wait for "100 Continue" before the body
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/inference";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, bench::discardBody);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    if (status != 200) throw std::runtime_error("direct request failed with status " + std::to_string(status));
}

// The median of `runs` direct requests to a whisper-server of `threads` threads, or of those the app's count gives
// at its start, and the threads it ran with.
bench::Measured directMedian(const std::filesystem::path& binary, const std::string& model, const std::string& vad,
                             int runs, std::optional<int> threads) {
    const std::function<int()> count = threads ? std::function<int()>([given = *threads] { return given; })
                                               : std::function<int()>(EngineThreads::count);
    auto server = std::make_unique<WhisperServer>(binary, model, vad, count, false, freePort);
    const int port = server->start();
    const std::string wav = Dictation::encodeWav(clip(5.0), 16000);
    postDirectly(port, server->apiKey(), wav);  // the first request loads caches: not measured
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        std::this_thread::sleep_for(pauseBefore);
        times.push_back(bench::milliseconds([&] { postDirectly(port, server->apiKey(), wav); }));
    }
    const int ran = server->threads();
    server->stop();
    return {median(times), ran};
}

}  // namespace

int main(int argc, char** argv) {
    const bool busy = argc > 1 && std::string_view(argv[1]) == "--busy";
    const int first = busy ? 2 : 1;
    const int runs = argc > first ? std::max(1, std::atoi(argv[first])) : 9;
    const std::filesystem::path models = TOLVEX_BENCH_MODELS_DIR;
    const std::string model = argc > first + 1 ? argv[first + 1] : (models / "ggml-tiny-random.bin").string();
    const std::string vad = argc > first + 2 ? argv[first + 2] : (models / "ggml-silero-vad.bin").string();
    MainQueue::install(std::make_shared<ManualMainQueue>());
    curl_global_init(CURL_GLOBAL_DEFAULT);

    try {
        const auto binary = HelperBinaries::path("whisper-server");
        if (!binary) throw std::runtime_error("whisper-server is not in the helper folder");
        if (busy) {
            std::printf("5 s clip, %d runs, model %s\n", runs, std::filesystem::path(model).filename().c_str());
            bench::sweepUnderLoad(
                [&](std::optional<int> threads) { return directMedian(*binary, model, vad, runs, threads); });
            return 0;
        }
        WhisperServerPool pool([] { return -1; }, [] { return false; });
        auto server = pool.acquire(*binary, model, vad);
        const int port = server->start();
        const auto samples = clip(5.0);
        const std::string wav = Dictation::encodeWav(samples, 16000);

        server->transcribe(samples, options);  // the first request loads caches: not measured
        const auto turns = timeInTurns(
            runs, pauseBefore, [&] { server->transcribe(samples, options); },
            [&] { postDirectly(port, server->apiKey(), wav); });
        const double ours = median(turns.ours);
        const double direct = median(turns.direct);
        std::printf("5 s clip, %d runs, model %s\n", runs, std::filesystem::path(model).filename().c_str());
        std::printf("  our client and pool: median %.1f ms\n", ours);
        std::printf("  direct HTTP request: median %.1f ms\n", direct);
        std::printf("  ratio: %.3f\n", ours / direct);
        pool.stop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_whisper: %s\n", error.what());
        return 1;
    }
    return 0;
}
