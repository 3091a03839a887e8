#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tolvex::test {

// A latch that scripted answers wait at until the test opens it. The server that made it opens it when it stops,
// so no answer outlives its server.
class Gate {
public:
    void open();
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
    int clientPort = 0;  // the client's side of the connection: requests over one connection share it

    // The first header of that name (case-insensitive); empty when there is none.
    std::string header(const std::string& name) const;
};

// One piece of a streamed body: sent after an optional pause and an optional gate.
struct Chunk {
    std::string bytes{};
    std::chrono::milliseconds delay{0};
    std::shared_ptr<Gate> gate{};
};

// An HTTP/1.1 server on 127.0.0.1 at a free port that answers as a test scripts it: one handler per method and
// path (404 for anything else), every request recorded before its handler runs. Connections are kept alive.
// Stops when destroyed.
class ScriptedHttpServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // How a streamed body ends: properly, or by closing the connection in the middle of it.
    enum class BodyEnd { complete, cut };

    ScriptedHttpServer();
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;                   // http://127.0.0.1:<port>
    std::string url(std::string_view path) const;  // baseUrl() + path

    // Answers `method` (GET also answers HEAD) on exactly `path` with `handler`, replacing an earlier one.
    void on(const std::string& method, const std::string& path, Handler handler);

    // A gate that this server opens when it stops.
    std::shared_ptr<Gate> gate();

    std::vector<RecordedRequest> requests() const;
    // Waits until at least `count` requests have arrived; false when `limit` passes first. The default limit is
    // long because a request may follow slow work (a helper process, a model) on a loaded two-core machine.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

    // A whole answer.
    static Handler reply(int status, std::string body, httplib::Headers headers = {},
                         std::string contentType = "text/plain");
    // A chunked answer: the head at once, then each chunk as it comes due. Server-sent events by default, which
    // the server never compresses, so every chunk leaves when it is written.
    static Handler chunked(int status, std::vector<Chunk> chunks, BodyEnd end = BodyEnd::complete,
                           httplib::Headers headers = {}, std::string contentType = "text/event-stream");
    // Holds the whole answer, head included, until `gate` opens.
    static Handler after(std::shared_ptr<Gate> gate, Handler then);

private:
    void dispatch(const httplib::Request& request, httplib::Response& response);

    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
    std::atomic<bool> listenerEnded_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;  // by method and path
    std::vector<RecordedRequest> requests_;
    std::vector<std::shared_ptr<Gate>> gates_;
};

}  // namespace tolvex::test
