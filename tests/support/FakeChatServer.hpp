#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/ScriptedHttpServer.hpp"

namespace tolvex::test {

// A chat-completions service on 127.0.0.1 for the model clients' tests. It answers POST <prefix>/chat/completions
// streamed (server-sent events) or whole, as each request's "stream" asks, and GET <prefix>/models; it records
// every request. Chat answers come from a queue of scripted answers, then from the responder. Besides answers, a
// chat request can meet a busy service (429 with a Retry-After), a connection dropped in the middle of the stream,
// or a service that takes the request and never answers.
class FakeChatServer {
public:
    // One scripted chat answer.
    struct Answer {
        int status = 200;
        std::vector<std::string> pieces{};  // the content: one delta each when streamed, joined when whole
        std::string finishReason = "stop";  // "length" for a cut-off answer; empty: no finish reason at all
        bool done = true;                   // a stream ends with "data: [DONE]"
        std::string errorBody{};            // the body of an answer whose status is not 2xx
        httplib::Headers headers{};         // sent along with the status
        bool dropped = false;               // a stream closes its connection after the pieces, without an end
        bool silent = false;                // no answer at all, not even a head, until the server stops

        static Answer text(std::vector<std::string> pieces, std::string finishReason = "stop");
        // A failure: the status with {"error": {"message": message}}.
        static Answer failure(int status, const std::string& message);
        // 429 with the header Retry-After: `retryAfter`.
        static Answer busy(const std::string& retryAfter);
        // The pieces streamed, then the connection closed.
        static Answer droppedAfter(std::vector<std::string> pieces);
        // The request is taken and never answered.
        static Answer never();
    };
    using Responder = std::function<Answer(const nlohmann::json& body)>;

    // `prefix` is the path of the API below the server's root, such as "/v1" or "/model/v1".
    explicit FakeChatServer(std::string prefix = "/v1");

    std::string rootUrl() const;  // http://127.0.0.1:<port>
    std::string baseUrl() const;  // rootUrl() + prefix

    // Answers to serve before the responder, in order.
    void enqueue(std::vector<Answer> answers);
    // Answers every chat request once the queue is empty; by default "ok", finished with "stop".
    void respond(Responder responder);
    // The status and body of the model list; by default 200 and one model "fake-model".
    void setModels(int status, std::string body);

    // Answers another method and path on the same server, as ScriptedHttpServer::on does.
    void on(const std::string& method, const std::string& path, ScriptedHttpServer::Handler handler);

    // A gate that this server opens when it stops.
    std::shared_ptr<Gate> gate();

    // Every request, in the order received.
    std::vector<RecordedRequest> requests() const;
    // The JSON bodies of the chat requests, in order.
    std::vector<nlohmann::json> chatBodies() const;
    // The content of each chat request's last message (the user's), in order; empty where there is none.
    std::vector<std::string> userTexts() const;

private:
    // The bodies of an answer as the service sends them.
    static std::string eventStream(const Answer& answer);
    static std::string wholeBody(const Answer& answer);

    void serveChat(const httplib::Request& request, httplib::Response& response);
    Answer next(const nlohmann::json& body);  // the next queued answer, else the responder's

    const std::string prefix_;
    std::shared_ptr<Gate> stopped_;  // opens as the server stops: the end of a request that is never answered
    mutable std::mutex mutex_;
    std::deque<Answer> queue_;
    Responder responder_;
    ScriptedHttpServer server_;  // last: stops before the script it serves goes away
};

}  // namespace tolvex::test
