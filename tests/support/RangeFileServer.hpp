#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "support/ScriptedHttpServer.hpp"

namespace tolvex::test {

// How the file server answers one request for a file. The default answers as a plain file server would: 200 with
// the whole file, 206 with the asked range ("bytes=<start>-") and its Content-Range, 416 for a range that starts at
// or beyond the end of the file.
struct FileReply {
    int status = 0;                             // another status; outside 200-299 the body is a short text
    bool wholeFile = false;                     // the body is the whole file, whatever range was asked
    std::optional<std::string> contentRange{};  // this Content-Range instead of the right one ("" sends none)
    std::string location{};                     // a redirect (302) to this address
    std::optional<std::size_t> cutAfter{};      // the connection closes after this many body bytes
    std::optional<std::size_t> holdAfter{};     // after this many body bytes (fewer than the body's), waits for
    std::shared_ptr<Gate> gate{};               // `gate` (one of this server's), then goes on
    std::size_t piece = 0;                      // with `pause`: the body leaves in pieces of this size...
    std::chrono::milliseconds pause{0};         // ...each after this pause

    static FileReply file() { return {}; }
    static FileReply error(int status) { return {.status = status}; }
    static FileReply whole() { return {.status = 200, .wholeFile = true}; }
    static FileReply partial(std::string contentRange) { return {.status = 206, .contentRange = contentRange}; }
    static FileReply cut(std::size_t after) { return {.cutAfter = after}; }
    static FileReply redirect(std::string location) { return {.location = std::move(location)}; }
    static FileReply held(std::size_t after, std::shared_ptr<Gate> gate) {
        return {.holdAfter = after, .gate = std::move(gate)};
    }
};

// One request as the file server received it.
struct FileRequest {
    std::string path;
    std::string range;        // the "Range" header; empty when none
    Clock::Instant at;        // on the server's clock
    bool clientLeft = false;  // the client closed the connection before the whole answer was sent
};

// An HTTP/1.1 file server on 127.0.0.1 at a free port that serves files from memory with byte ranges and misbehaves
// as a test scripts it. Every answer closes its connection. Requests are recorded (with the time on `clock`, when
// given, so that retry delays on a manual clock can be read back). Stops when destroyed, opening its gates first.
class RangeFileServer {
public:
    explicit RangeFileServer(const Clock* clock = nullptr);
    ~RangeFileServer();
    RangeFileServer(const RangeFileServer&) = delete;
    RangeFileServer& operator=(const RangeFileServer&) = delete;

    std::string baseUrl() const;                     // http://127.0.0.1:<port>
    std::string url(const std::string& path) const;  // baseUrl() + path

    // Serves `content` at exactly `path`: the replies of `script` to the first requests, one each, then `afterwards`.
    void serve(const std::string& path, std::string content, std::vector<FileReply> script = {},
               FileReply afterwards = {});

    // A gate that this server opens when it stops.
    std::shared_ptr<Gate> gate();

    std::vector<FileRequest> requests() const;
    // Waits until at least `count` requests have arrived; false when `limit` passes first.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // Waits until at least `count` answers have ended (sent whole, or their client gone); false when `limit`
    // passes first.
    bool waitForAnswers(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    struct Served {
        std::string content;
        std::vector<FileReply> script;  // replies still to give, in order
        FileReply afterwards;
    };

    void acceptLoop();
    void answer(int client);
    // The reply for the next request of `path`, and its content; none for an unknown path.
    std::optional<std::pair<FileReply, std::string>> nextReply(const std::string& path);

    const Clock* clock_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::map<std::string, Served> files_;
    std::vector<FileRequest> requests_;
    std::size_t answered_ = 0;
    std::vector<std::shared_ptr<Gate>> gates_;
    std::vector<int> clients_;              // connections being answered
    std::vector<std::thread> connections_;  // one thread per connection
    bool stopping_ = false;
};

}  // namespace tolvex::test
