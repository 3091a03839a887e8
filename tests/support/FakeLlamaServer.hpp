#pragma once

#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "LanguageModels/LocalLlmServer.hpp"
#include "support/FakeChatServer.hpp"

namespace tolvex::test {

// A stand-in for llama-server on 127.0.0.1 for the local model client's tests. It answers GET /health,
// POST /v1/chat/completions (streamed or whole, scripted as FakeChatServer scripts it), GET /v1/models,
// POST /apply-template and POST /completion, and records every request.
//
// LocalLlmServer reaches it along its real road with program() and launcher(): the "llama-server" it starts is
// tolvex_test_forwarder, which owns the port it is given and passes every connection on to this server.
class FakeLlamaServer {
public:
    using Answer = FakeChatServer::Answer;

    // One scripted answer of POST /completion.
    struct Completion {
        int status = 200;
        std::string content{};
        std::string stopType = "eos";  // "limit" for an answer cut at n_predict
        std::string errorBody{};       // the body of an answer whose status is not 2xx
    };

    FakeLlamaServer();

    // The chat side: its queue and responder script POST /v1/chat/completions.
    FakeChatServer& chat() { return chat_; }

    // Answers to POST /completion, in order; once they are used up, Completion{}.
    void enqueueCompletions(std::vector<Completion> completions);
    // The answer of POST /apply-template; by default 200 and {"prompt": render(messages)}.
    void setTemplate(int status, std::string body);
    // The status of GET /health; 200 by default.
    void setHealth(int status);

    // The prompt that the default template makes of chat messages: "<|role|>content<turn|>" for each, then
    // "<|assistant|>".
    static std::string render(const nlohmann::json& messages);

    // As LocalLlmServer's `llamaServer`: the forwarder program, built next to the test executables.
    LocalLlmServer::ProgramPath program() const;
    // As LocalLlmServer's `disclaim`: the program told where this server listens, then the arguments as given.
    // Every command line it makes is recorded in launches().
    LocalLlmServer::Launcher launcher();
    // The arguments of every start, in order, as LocalLlmServer gave them.
    std::vector<std::vector<std::string>> launches() const;

    std::vector<RecordedRequest> requests() const { return chat_.requests(); }
    // The requests and the JSON bodies of the requests to `path`, in order.
    std::vector<RecordedRequest> requests(std::string_view path) const;
    std::vector<nlohmann::json> bodies(std::string_view path) const;

private:
    void serveCompletion(httplib::Response& response);

    mutable std::mutex mutex_;
    std::deque<Completion> completions_;              // guarded by mutex_
    std::vector<std::vector<std::string>> launches_;  // guarded by mutex_
    FakeChatServer chat_;                             // last: stops before the script it serves goes away
};

}  // namespace tolvex::test
