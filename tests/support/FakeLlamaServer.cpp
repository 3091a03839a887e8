/*
 * Scripts the llama-server endpoints on top of the chat server: the constructor installs the
 * health, template and completion routes, and setHealth and setTemplate install theirs again with
 * another answer. Completions come from a queue under mutex_, which also guards the recorded
 * launches, so a test can add answers while requests are being served. A launch starts the
 * forwarder, told the port that chat_ listens on.
 */
#include "support/FakeLlamaServer.hpp"

#include <utility>

#include "support/ProcessWatch.hpp"

namespace tolvex::test {

namespace {

using json = nlohmann::json;

}  // namespace

FakeLlamaServer::FakeLlamaServer() : chat_("/v1") {
    setHealth(200);
    chat_.on("POST", "/apply-template", [](const httplib::Request& request, httplib::Response& response) {
        // With exceptions turned off, a malformed body parses to a discarded value, which is no
        // object; it then renders as no messages, giving just "<|assistant|>".
        const auto body = json::parse(request.body, nullptr, false);
        const auto messages = body.is_object() ? body.value("messages", json::array()) : json::array();
        response.set_content(json{{"prompt", render(messages)}}.dump(), "application/json");
    });
    // The request plays no part in the answer, which depends on the queue alone; bodies() shows a
    // test what was sent.
    chat_.on("POST", "/completion",
             [this](const httplib::Request&, httplib::Response& response) { serveCompletion(response); });
}

std::string FakeLlamaServer::render(const json& messages) {
    std::string prompt;
    for (const auto& message : messages)
        prompt += "<|" + message.value("role", "") + "|>" + message.value("content", "") + "<turn|>";
    return prompt + "<|assistant|>";
}

void FakeLlamaServer::enqueueCompletions(std::vector<Completion> completions) {
    std::lock_guard lock(mutex_);
    for (auto& completion : completions) completions_.push_back(std::move(completion));
}

void FakeLlamaServer::serveCompletion(httplib::Response& response) {
    // Starts as the default answer, which an empty queue leaves in place: status 200, empty
    // content and "eos".
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        if (!completions_.empty()) {
            completion = std::move(completions_.front());
            completions_.pop_front();
        }
    }
    response.status = completion.status;
    // A status of 200 to 299 gets the JSON object; 503, for one, sends errorBody as it stands,
    // still labelled as JSON.
    const bool success = completion.status >= 200 && completion.status <= 299;
    const auto body = success ? json{{"content", completion.content}, {"stop_type", completion.stopType}}.dump()
                              : completion.errorBody;
    response.set_content(body, "application/json");
}

void FakeLlamaServer::setTemplate(int status, std::string body) {
    chat_.on("POST", "/apply-template", ScriptedHttpServer::reply(status, std::move(body), {}, "application/json"));
}

void FakeLlamaServer::setHealth(int status) {
    chat_.on("GET", "/health", ScriptedHttpServer::reply(status, R"({"status":"ok"})", {}, "application/json"));
}

LocalLlmServer::ProgramPath FakeLlamaServer::program() const {
    return [] { return forwarderProgram(); };
}

LocalLlmServer::Launcher FakeLlamaServer::launcher() {
    const auto root = chat_.rootUrl();
    const auto port = root.substr(root.rfind(':') + 1);
    // The returned function holds `this`, so it must not be called once this server is gone.
    return [this, port](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        {
            std::lock_guard lock(mutex_);
            launches_.push_back(arguments);
        }
        // The forwarder's own option goes first and the given arguments follow unchanged;
        // launches_ keeps them without it.
        std::vector<std::string> forwarded{"--to", port};
        forwarded.insert(forwarded.end(), arguments.begin(), arguments.end());
        return Subprocess::Command{program, std::move(forwarded)};
    };
}

std::vector<std::vector<std::string>> FakeLlamaServer::launches() const {
    std::lock_guard lock(mutex_);
    return launches_;
}

std::vector<RecordedRequest> FakeLlamaServer::requests(std::string_view path) const {
    std::vector<RecordedRequest> matching;
    for (auto& request : chat_.requests())
        if (request.path == path) matching.push_back(std::move(request));
    return matching;
}

std::vector<json> FakeLlamaServer::bodies(std::string_view path) const {
    std::vector<json> parsed;
    // A body that is not JSON becomes a discarded value instead of throwing, so the result still
    // has one entry per request.
    for (const auto& request : requests(path)) parsed.push_back(json::parse(request.body, nullptr, false));
    return parsed;
}

}  // namespace tolvex::test
