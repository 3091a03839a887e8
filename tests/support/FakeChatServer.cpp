/*
 * Turns scripted answers into chat-completions responses on a ScriptedHttpServer. Each chat
 * request goes through serveChat(), which takes its answer from next() and then picks silence, an
 * error, an event stream or a whole JSON body. The queue and the responder are guarded by mutex_,
 * as tests change them while the server's handlers read them. The recorded requests stay in the
 * server, and chatBodies() and userTexts() are computed from them at each call.
 */
#include "support/FakeChatServer.hpp"

#include <utility>

namespace tolvex::test {

namespace {

using json = nlohmann::json;

std::string joined(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& piece : pieces) text += piece;
    return text;
}

// An empty reason becomes JSON null in a whole answer; in a stream, eventStream() leaves the
// finishing event out instead.
json finish(const std::string& reason) { return reason.empty() ? json(nullptr) : json(reason); }

// The blank line ends a server-sent event. dump() without indentation escapes line breaks inside
// strings, so a chunk always fits on its one data line.
std::string event(const json& chunk) { return "data: " + chunk.dump() + "\n\n"; }

}  // namespace

FakeChatServer::Answer FakeChatServer::Answer::text(std::vector<std::string> pieces, std::string finishReason) {
    return {200, std::move(pieces), std::move(finishReason), true, {}};
}

FakeChatServer::Answer FakeChatServer::Answer::failure(int status, const std::string& message) {
    return {status, {}, "", true, json{{"error", {{"message", message}}}}.dump()};
}

FakeChatServer::Answer FakeChatServer::Answer::busy(const std::string& retryAfter) {
    auto answer = failure(429, "Too many requests");
    answer.headers = {{"Retry-After", retryAfter}};
    return answer;
}

// With no finish reason and done off, the stream holds the content deltas alone, and serveChat()
// then cuts the connection.
FakeChatServer::Answer FakeChatServer::Answer::droppedAfter(std::vector<std::string> pieces) {
    auto answer = text(std::move(pieces), "");
    answer.done = false;
    answer.dropped = true;
    return answer;
}

FakeChatServer::Answer FakeChatServer::Answer::never() {
    Answer answer;
    answer.silent = true;
    return answer;
}

FakeChatServer::FakeChatServer(std::string prefix) : prefix_(std::move(prefix)) {
    stopped_ = server_.gate();
    respond([](const json&) { return Answer::text({"ok"}); });
    setModels(200, R"({"object":"list","data":[{"id":"fake-model","object":"model"}]})");
    server_.on("POST", prefix_ + "/chat/completions",
               [this](const httplib::Request& request, httplib::Response& response) { serveChat(request, response); });
}

// The body is parsed without exceptions: malformed JSON gives a discarded value, which is no
// object and so gets a whole answer. Such a request still uses up a queued answer.
void FakeChatServer::serveChat(const httplib::Request& request, httplib::Response& response) {
    const auto body = json::parse(request.body, nullptr, false);
    const auto answer = next(body);
    // Silence is tested before the status, because never() leaves the status at its default of
    // 200. The wait holds this handler until the server stops.
    if (answer.silent) {
        stopped_->wait();
    } else if (answer.status < 200 || answer.status > 299) {
        // reply() and chunked() build handlers; calling the result at once fills in this response.
        ScriptedHttpServer::reply(answer.status, answer.errorBody, answer.headers, "application/json")(request,
                                                                                                       response);
    } else if (body.is_object() && body.value("stream", false)) {
        const auto end = answer.dropped ? ScriptedHttpServer::BodyEnd::cut : ScriptedHttpServer::BodyEnd::complete;
        ScriptedHttpServer::chunked(answer.status, {Chunk{eventStream(answer)}}, end, answer.headers)(request,
                                                                                                      response);
    } else {
        ScriptedHttpServer::reply(answer.status, wholeBody(answer), answer.headers, "application/json")(request,
                                                                                                        response);
    }
}

std::string FakeChatServer::rootUrl() const { return server_.baseUrl(); }

std::string FakeChatServer::baseUrl() const { return server_.baseUrl() + prefix_; }

void FakeChatServer::enqueue(std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    for (auto& answer : answers) queue_.push_back(std::move(answer));
}

void FakeChatServer::respond(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
}

void FakeChatServer::setModels(int status, std::string body) {
    server_.on("GET", prefix_ + "/models", ScriptedHttpServer::reply(status, std::move(body), {}, "application/json"));
}

void FakeChatServer::on(const std::string& method, const std::string& path, ScriptedHttpServer::Handler handler) {
    server_.on(method, path, std::move(handler));
}

std::shared_ptr<Gate> FakeChatServer::gate() { return server_.gate(); }

std::vector<RecordedRequest> FakeChatServer::requests() const { return server_.requests(); }

// A body that is not JSON stays in the list as a discarded value, so positions still match the
// order of the chat requests.
std::vector<json> FakeChatServer::chatBodies() const {
    std::vector<json> bodies;
    for (const auto& request : server_.requests())
        if (request.method == "POST" && request.path == prefix_ + "/chat/completions")
            bodies.push_back(json::parse(request.body, nullptr, false));
    return bodies;
}

// Requests without a readable last message add an empty string rather than being skipped, so entry
// i belongs to entry i of chatBodies().
std::vector<std::string> FakeChatServer::userTexts() const {
    std::vector<std::string> texts;
    for (const json& body : chatBodies()) {
        const json* messages = body.is_object() && body.contains("messages") ? &body["messages"] : nullptr;
        const bool readable = messages && messages->is_array() && !messages->empty() && messages->back().is_object();
        texts.push_back(readable ? messages->back().value("content", "") : "");
    }
    return texts;
}

// The pieces "Hel" and "lo" with the reason "stop" give four events: two deltas, an empty delta
// with the finish reason, and [DONE].
std::string FakeChatServer::eventStream(const Answer& answer) {
    std::string stream;
    for (const auto& piece : answer.pieces)
        stream += event({{"choices", {{{"index", 0}, {"delta", {{"content", piece}}}, {"finish_reason", nullptr}}}}});
    if (!answer.finishReason.empty())
        stream +=
            event({{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", answer.finishReason}}}}});
    if (answer.done) stream += "data: [DONE]\n\n";
    return stream;
}

std::string FakeChatServer::wholeBody(const Answer& answer) {
    return json{{"choices",
                 {{{"index", 0},
                   {"message", {{"role", "assistant"}, {"content", joined(answer.pieces)}}},
                   {"finish_reason", finish(answer.finishReason)}}}}}
        .dump();
}

// The responder is copied under the lock and called after it is released. It may therefore call
// enqueue() or respond() on this server, which would deadlock on mutex_ otherwise.
FakeChatServer::Answer FakeChatServer::next(const json& body) {
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
            auto answer = std::move(queue_.front());
            queue_.pop_front();
            return answer;
        }
        responder = responder_;
    }
    return responder(body);
}

}  // namespace tolvex::test
