// How much our local language-model client adds to a chat request: chatCompletion() through the client's queue,
// the server bracket and the shared HTTP session, against the same running llama-server called directly with one
// plain libcurl request carrying the same body. Prints the medians and their ratio, and the median of the check that
// the server manager makes before every request: that its process still runs, none of its family is stopped, and
// the family alone listens on its port (read from the kernel's tables, so it grows with llama-server's threads).
//
//   bench_local_llm [requests] [model.gguf] [threads]
//   bench_local_llm --busy [requests] [model.gguf]
//
// `threads` sets llama-server's threads for both ways (by default it starts as the app starts it, with the threads
// every engine gets). `--busy` measures the thread count instead: the direct request to llama-server as the app
// starts it against each count of a small sweep, first with the machine as it is, then with one other process
// spinning on one of the processors this one may use; it prints the medians and, for each load, the app's against
// the best of the sweep.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchSupport.hpp"
#include "LanguageModels/LocalLlmClient.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/EngineThreads.hpp"
#include "Processes/FreePort.hpp"
#include "Processes/Subprocess.hpp"
#include "ThreadSweep.hpp"

namespace {

using namespace tolvex;
using bench::median;
using bench::timeInTurns;
using namespace std::chrono_literals;

const std::string systemPrompt = "You are a terse assistant.";
const std::string userText = "Say hello.";
// Greedy decoding of a fixed number of tokens: every request costs the server the same work, whichever way it is
// sent (the server also keeps the evaluated prompt between requests).
constexpr int answerTokens = 8;
// The same pause before every request of both ways.
constexpr auto pauseBefore = 50ms;

// The body our client sends for chatCompletion() to an instruct model.
std::string chatBody() {
    const nlohmann::json messages{{{"role", "system"}, {"content", systemPrompt}},
                                  {{"role", "user"}, {"content", userText}}};
    const nlohmann::json body{{"messages", messages},
                              {"max_tokens", answerTokens},
                              {"temperature", 0.0},
                              {"chat_template_kwargs", {{"enable_thinking", false}}}};
    return body.dump();
}

// One plain POST of the body, straight to the server.
void postDirectly(int port, const std::string& key, const std::string& body) {
    CURL* curl = curl_easy_init();
    const std::string authorization = "Authorization: Bearer " + key;
    curl_slist* headers = curl_slist_append(nullptr, authorization.c_str());
    headers = curl_slist_append(headers, "Content-Type: application/json");
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v1/chat/completions";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, bench::discardBody);
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (status != 200) throw std::runtime_error("direct request failed with status " + std::to_string(status));
}

// The app's launch of llama-server, with `threads` in place of the app's count when given.
LocalLlmServer::Launcher launcher(std::optional<int> threads) {
    return [threads](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        auto all = arguments;
        for (std::size_t at = 0; threads && at + 1 < all.size(); ++at)
            if (all[at] == "--threads" || all[at] == "--threads-batch") all[at + 1] = std::to_string(*threads);
        return Subprocess::disclaimed(program, all);
    };
}

LocalLlmModel benchModel(const std::filesystem::path& file) {
    LocalLlmModel model;
    model.id = "bench";
    model.name = file.filename().string();
    model.files = {{file.filename().string(), static_cast<std::int64_t>(std::filesystem::file_size(file)), {}}};
    model.instruct = true;
    return model;
}

// The median of `requests` direct requests to llama-server started as the app starts it, with `threads` when given,
// and the threads it ran with.
bench::Measured directMedian(const LocalLlmModel& model, const std::filesystem::path& file, int requests,
                             std::optional<int> threads) {
    LocalLlmServer server([] { return std::int64_t{-1}; }, 60s, freePort,
                          [](const LocalLlmModel&) { return EngineDevice::cpu; }, {}, {}, launcher(threads));
    const int port = server.ensureRunning(model, file);
    const auto body = chatBody();
    postDirectly(port, server.apiKey(), body);  // warms the caches: not measured
    std::vector<double> times;
    for (int round = 0; round < requests; ++round) {
        std::this_thread::sleep_for(pauseBefore);
        times.push_back(bench::milliseconds([&] { postDirectly(port, server.apiKey(), body); }));
    }
    const int ran = threads.value_or(server.threads());
    server.stopAndWait();
    return {median(times), ran};
}

int compareThreads(int argc, char** argv) {
    const int requests = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const std::filesystem::path file =
        argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::path(TOLVEX_BENCH_MODELS_DIR) / "tiny-random.gguf";
    const auto model = benchModel(file);
    std::printf("chat request of %d tokens, %d requests, model %s\n", answerTokens, requests, file.filename().c_str());
    bench::sweepUnderLoad([&](std::optional<int> threads) { return directMedian(model, file, requests, threads); });
    return 0;
}

// Our client against direct requests to the same server.
int compareClients(int argc, char** argv) {
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::filesystem::path file =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::path(TOLVEX_BENCH_MODELS_DIR) / "tiny-random.gguf";
    const auto threads = argc > 3 ? std::optional<int>(std::max(1, std::atoi(argv[3]))) : std::nullopt;
    const auto model = benchModel(file);
    const LocalLlmModelManager manager(LocalLlmCatalog({model}), file.parent_path(), HttpConfiguration{}, false);
    LocalLlmServer server([] { return std::int64_t{-1}; }, 60s, freePort,
                          [](const LocalLlmModel&) { return EngineDevice::cpu; }, {}, {}, launcher(threads));
    LocalLlmClient client([] { return ModelSettings(); }, Prompts(), manager, server);
    const int port = server.ensureRunning(model, file);  // starts llama-server and loads the model
    const auto body = chatBody();
    const auto ask = [&] {
        client.chatCompletion(systemPrompt, userText, {}, answerTokens, 0.0, RequestPriority::user, {});
    };

    // The first request of each way warms caches and connections: not measured.
    ask();
    postDirectly(port, server.apiKey(), body);
    const auto turns = timeInTurns(requests, pauseBefore, ask, [&] { postDirectly(port, server.apiKey(), body); });
    std::vector<double> checks;
    for (int round = 0; round < requests; ++round) {
        std::this_thread::sleep_for(pauseBefore);
        checks.push_back(bench::milliseconds([&] { server.ensureRunning(model, file); }));
    }
    const double ours = median(turns.ours);
    const double direct = median(turns.direct);
    std::printf("chat request of %d tokens, %d requests, model %s\n", answerTokens, requests, file.filename().c_str());
    std::printf("  our client:          median %.2f ms\n", ours);
    std::printf("  direct HTTP request: median %.2f ms\n", direct);
    std::printf("  ratio: %.3f\n", ours / direct);
    std::printf("  the server's port check before each request: median %.2f ms\n", median(checks));
    server.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    try {
        if (argc > 1 && std::string_view(argv[1]) == "--busy") return compareThreads(argc, argv);
        return compareClients(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_local_llm: %s\n", error.what());
        return 1;
    }
}
