/*
 * Accepts connections on one thread and answers each on a thread of its own: read the head, record
 * the request, take the next scripted reply, send head and body, close. One mutex guards the
 * files, records, gates and client list; it is released while bytes are read or sent, so a held or
 * slow answer blocks no other. A single condition variable announces both arrivals and finished
 * answers. Destruction first unblocks the threads, then joins them.
 */
#include "support/RangeFileServer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

namespace tolvex::test {

namespace {

constexpr std::size_t maxHead = 64 * 1024;

bool sendAll(int client, std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a departed
        // client into an error return; otherwise SIGPIPE would end the test process.
        const auto sent = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string lowercased(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 can have, so the
    // parameter is unsigned.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The request head: the path of the request line and the value of "Range".
std::pair<std::string, std::string> parseHead(const std::string& head) {
    const auto lineEnd = head.find("\r\n");
    const auto requestLine = head.substr(0, lineEnd);
    // In "GET /model.bin HTTP/1.1" the first space is at 3, so the path starts at 4 and runs 10
    // characters to the space at 14. With no space, find gives npos, npos + 1 wraps to 0, and the
    // whole line counts as the path.
    const auto pathStart = requestLine.find(' ') + 1;
    const auto path = requestLine.substr(pathStart, requestLine.find(' ', pathStart) - pathStart);
    std::string range;
    for (auto start = lineEnd + 2; start < head.size();) {
        const auto end = head.find("\r\n", start);
        const auto line = head.substr(start, end - start);
        const auto colon = line.find(':');
        // Header names are case-insensitive in HTTP, so "range" and "Range" both count.
        if (colon != std::string::npos && lowercased(line.substr(0, colon)) == "range") {
            range = line.substr(line.find_first_not_of(' ', colon + 1));
        }
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return {path, range};
}

// The start of an open range "bytes=<start>-".
std::optional<std::size_t> rangeStartOf(const std::string& range) {
    constexpr std::string_view prefix = "bytes=";
    if (!range.starts_with(prefix)) return std::nullopt;
    std::size_t start = 0;
    // "bytes=100-" gives 100. "bytes=-5" gives nothing, as from_chars takes no minus sign for an
    // unsigned number. What follows the dash is not read: "bytes=100-199" also gives 100.
    const auto [end, error] = std::from_chars(range.data() + prefix.size(), range.data() + range.size(), start);
    if (error != std::errc() || end == range.data() + range.size() || *end != '-') return std::nullopt;
    return start;
}

std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers, std::size_t length) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
    for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
    // The length is that of the full body, even when the reply is cut short, so the client can
    // tell that bytes are missing.
    return text + "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

}  // namespace

RangeFileServer::RangeFileServer(const Clock* clock) : clock_(clock) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port stays 0, which lets the system pick a free port; getsockname then writes the chosen
    // one into `address`.
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Saved before close, which may overwrite errno. The destructor does not run after a
        // throwing constructor, so the socket is closed here.
        const int error = errno;
        if (listener_ >= 0) close(listener_);
        throw std::system_error(error, std::generic_category(), "file server on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // Started last, since the thread uses the listener and the members below it. Clients that
    // connect earlier wait in the listen queue.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

RangeFileServer::~RangeFileServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto& gate : gates_) gate->open();
        // Ends a blocked recv or send without closing: each answering thread closes its own
        // descriptor. The lock must be released before the joins, because those threads take it to
        // finish.
        for (int client : clients_) shutdown(client, SHUT_RDWR);
    }
    shutdown(listener_, SHUT_RDWR);  // wakes the accept
    acceptor_.join();
    // Closed only after the join, so the acceptor cannot call accept on a number that has been
    // reused.
    close(listener_);
    for (auto& connection : connections_) connection.join();  // the acceptor has ended: no new ones
}

std::string RangeFileServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string RangeFileServer::url(const std::string& path) const { return baseUrl() + path; }

void RangeFileServer::serve(const std::string& path, std::string content, std::vector<FileReply> script,
                            FileReply afterwards) {
    // A script of {cut, error} is stored as {error, cut}, so pop_back hands out cut first.
    std::ranges::reverse(script);  // taken from the back
    std::lock_guard lock(mutex_);
    files_[path] = {std::move(content), std::move(script), std::move(afterwards)};
}

std::shared_ptr<Gate> RangeFileServer::gate() {
    std::lock_guard lock(mutex_);
    // The server keeps its own reference, so the destructor can open the gate even when the test
    // has dropped its copy. A Gate made elsewhere is not opened there.
    return gates_.emplace_back(std::make_shared<Gate>());
}

std::vector<FileRequest> RangeFileServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool RangeFileServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Counts from the server's start, not from this call; requests that came earlier satisfy it at
    // once.
    return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

bool RangeFileServer::waitForAnswers(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return answered_ >= count; });
}

void RangeFileServer::acceptLoop() {
    while (true) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lock(mutex_);
        // Checked under the lock, after accept: a connection is either registered before the
        // destructor walks `clients_` or closed here.
        if (stopping_) {
            if (client >= 0) close(client);
            return;
        }
        if (client < 0) continue;
        clients_.push_back(client);
        connections_.emplace_back([this, client] { answer(client); });
    }
}

std::optional<std::pair<FileReply, std::string>> RangeFileServer::nextReply(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(path);
    if (found == files_.end()) return std::nullopt;
    auto& served = found->second;
    // The content is copied out, so it can be sent without the lock and a later serve() for the
    // path cannot change it midway.
    if (served.script.empty()) return std::pair{served.afterwards, served.content};
    auto reply = std::move(served.script.back());
    served.script.pop_back();
    return std::pair{std::move(reply), served.content};
}

void RangeFileServer::answer(int client) {
    std::string request;
    char buffer[4096];
    // The size is checked before each read, so the head may pass the limit by less than one
    // buffer. When the client stops early, what came is still parsed and recorded.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < maxHead) {
        const auto got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    const auto [path, range] = parseHead(request);
    std::size_t index = 0;
    {
        std::lock_guard lock(mutex_);
        // Kept as an index because another connection's push_back may move the elements. Records
        // are not removed, so it stays valid.
        index = requests_.size();
        requests_.push_back({path, range, clock_ ? clock_->now() : Clock::Instant{}});
    }
    // Announced before the answer is sent, so a test can wait for a request whose reply is still
    // held at a gate.
    arrived_.notify_all();

    std::string answerHead;
    std::string body;
    FileReply reply;
    if (const auto next = nextReply(path); !next) {
        answerHead = head(404, {}, 0);
    } else if (reply = next->first; !reply.location.empty()) {
        answerHead = head(302, {{"Location", reply.location}}, 0);
    } else if (reply.status != 0 && (reply.status < 200 || reply.status > 299)) {
        body = "status " + std::to_string(reply.status) + "\n";
        answerHead = head(reply.status, {}, body.size());
    } else {
        const auto& content = next->second;
        const auto asked = reply.wholeFile ? std::nullopt : rangeStartOf(range);
        const auto start = asked.value_or(0);
        if (reply.status == 0 && asked && start >= content.size()) {
            answerHead = head(416, {{"Content-Range", "bytes */" + std::to_string(content.size())}}, 0);
        } else {
            const int status = reply.status != 0 ? reply.status : asked ? 206 : 200;
            // The min matters for a scripted status with a start beyond the end: substr would
            // throw, so the body is empty instead.
            body = content.substr(std::min(start, content.size()));
            auto contentRange = status != 206
                                    ? std::string()
                                    : "bytes " + std::to_string(start) + "-" + std::to_string(content.size() - 1) +
                                          "/" + std::to_string(content.size());
            if (reply.contentRange) contentRange = *reply.contentRange;
            std::vector<std::pair<std::string, std::string>> headers;
            if (!contentRange.empty()) headers.emplace_back("Content-Range", contentRange);
            answerHead = head(status, headers, body.size());
        }
    }

    bool open = sendAll(client, answerHead);
    const auto limit = std::min(reply.cutAfter.value_or(body.size()), body.size());
    std::size_t sent = 0;
    bool held = false;
    while (open && sent < limit) {
        // `held` makes the wait happen once. A holdAfter of 0 waits after the head and before the
        // first body byte; one at or past `limit` is not reached, as the loop has ended by then.
        if (reply.holdAfter && !held && sent >= *reply.holdAfter) {
            held = true;
            if (reply.gate) reply.gate->wait();
        }
        auto next = std::min(reply.piece != 0 ? reply.piece : limit, limit - sent);
        // Stops a piece exactly at the hold: with 10 bytes, pieces of 3 and a hold after 4, the
        // sends are 3, 1, then the wait, then 3 and 3. Once held, the cap must go, or the
        // subtraction would give 0 and later wrap.
        if (reply.holdAfter && !held) next = std::min(next, *reply.holdAfter - sent);
        if (reply.pause.count() > 0) std::this_thread::sleep_for(reply.pause);
        open = sendAll(client, std::string_view(body).substr(sent, next));
        sent += next;
    }

    {
        std::lock_guard lock(mutex_);
        // Set when a send failed, which the destructor's shutdown can cause as well.
        requests_[index].clientLeft = !open;
        ++answered_;
        std::erase(clients_, client);
        // Closed under the same lock that removes it from `clients_`; otherwise the destructor
        // could shut down a descriptor number already reused.
        close(client);
    }
    arrived_.notify_all();
}

}  // namespace tolvex::test
