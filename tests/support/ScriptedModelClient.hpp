#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LanguageModels/ModelClient.hpp"
#include "LanguageModels/ServicePrompt.hpp"

namespace tolvex::test {

// A model client that plays back a script: queued answers or errors, in order, then a default answer. Answers lose
// their reasoning as the real clients' answers do, so callers see what users get. Each request is recorded with
// what it was asked and the task-bound values it ran under. While the gate is closed, requests wait at it until it
// opens or their stop token cancels them (CancellationError). Any thread may call.
class ScriptedModelClient final : public ModelClient {
public:
    enum class Operation { translate, chatCompletion, chatAnswer, testConnection, models };

    // One scripted outcome of a request.
    struct Reply {
        std::string text;
        bool truncated = false;
        std::exception_ptr error;  // thrown instead of answering when set

        static Reply answer(std::string text, bool truncated = false) { return {std::move(text), truncated, {}}; }
        template <class Error>
        static Reply failure(Error error) {
            return {{}, false, std::make_exception_ptr(std::move(error))};
        }
    };

    // What one request asked, and the feature and service prompt bound to its task.
    struct Call {
        Operation operation = Operation::chatCompletion;
        std::string system;
        std::string user;
        std::optional<int> maxTokens;
        double temperature = 0;
        RequestPriority priority = RequestPriority::user;
        std::optional<TranslationRequest> translation;
        std::optional<std::string> feature;
        std::optional<ServicePrompt> servicePrompt;
    };

    explicit ScriptedModelClient(std::string defaultAnswer = "ok") : defaultAnswer_(std::move(defaultAnswer)) {}

    void enqueue(std::vector<Reply> replies);
    void closeGate();
    void openGate();
    // Waits until `count` requests wait at the closed gate; false when `timeout` passes first.
    bool waitForWaiting(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    std::vector<Call> calls() const;
    void setConnection(ConnectionResult result);
    void setModels(ModelList list);

    std::string translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                          const DeltaHandler& onDelta, std::stop_token stop) override;
    std::string chatCompletion(const std::string& system, const std::string& user, const DeltaHandler& onDelta,
                               std::optional<int> maxTokens, double temperature, RequestPriority priority,
                               std::stop_token stop) override;
    ModelAnswer chatAnswer(const std::string& system, const std::string& user, std::optional<int> maxTokens,
                           double temperature, RequestPriority priority, std::stop_token stop) override;
    ConnectionResult testConnection(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                                    std::stop_token stop) override;
    ModelList models(const std::optional<std::string>& url, const std::optional<std::string>& apiKey,
                     std::stop_token stop) override;

private:
    // Records the call, waits at the gate and takes the next reply; throws its error.
    ModelAnswer play(Call call, std::stop_token stop);
    void record(Call call);

    mutable std::mutex mutex_;
    mutable std::condition_variable_any changed_;
    std::string defaultAnswer_;
    std::deque<Reply> replies_;
    std::vector<Call> calls_;
    bool gateOpen_ = true;
    std::size_t waiting_ = 0;
    ConnectionResult connection_{true, std::nullopt};
    ModelList models_{std::vector<ModelInfo>{}};
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, ScriptedModelClient::Operation operation);

}  // namespace tolvex::test
