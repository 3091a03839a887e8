/*
 * Runs an httplib server on a listener thread and passes requests to dispatch(), which records
 * each one, looks up its handler and runs it. Handlers run on httplib's threads while the test
 * works on its own, so the script, the recorded requests and the list of gates share one mutex.
 * The static functions only build handlers, and these nest: after(gate, reply(200, "x")) holds
 * back a plain answer.
 */
#include "support/ScriptedHttpServer.hpp"

#include <stdexcept>
#include <thread>

namespace tolvex::test {

void Gate::open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

void Gate::wait() {
    std::unique_lock lock(mutex_);
    // Nothing closes a gate again, so a wait that begins after open() returns at once.
    opened_.wait(lock, [&] { return open_; });
}

std::string RecordedRequest::header(const std::string& name) const {
    const auto found = headers.find(name);  // httplib compares header names without regard to case
    return found == headers.end() ? std::string() : found->second;
}

ScriptedHttpServer::ScriptedHttpServer() {
    // Registered for all paths, so that a request nobody scripted is still recorded before it gets
    // its 404.
    auto handle = [this](const httplib::Request& request, httplib::Response& response) { dispatch(request, response); };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    server_.Put(".*", handle);
    server_.Patch(".*", handle);
    server_.Delete(".*", handle);
    server_.Options(".*", handle);
    server_.set_keep_alive_max_count(1000);
    // Bound here and not on the listener thread, so that port_ is set before the constructor
    // returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ < 0) throw std::runtime_error("the scripted server cannot listen on 127.0.0.1");
    listener_ = std::thread([this] {
        server_.listen_after_bind();
        // Ends the polling below when listening fails; is_running() alone would then keep it
        // looping.
        listenerEnded_ = true;
    });
    // stop() only ends a server that has begun to listen.
    while (!server_.is_running() && !listenerEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedHttpServer::~ScriptedHttpServer() {
    {
        std::lock_guard lock(mutex_);
        // Must come before stop(): a handler still waiting at a gate would keep the listener
        // thread from ending, and the join would hang.
        for (const auto& gate : gates_) gate->open();
    }
    server_.stop();
    listener_.join();
}

std::string ScriptedHttpServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string ScriptedHttpServer::url(std::string_view path) const { return baseUrl() + std::string(path); }

void ScriptedHttpServer::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[{method, path}] = std::move(handler);
}

std::shared_ptr<Gate> ScriptedHttpServer::gate() {
    std::lock_guard lock(mutex_);
    return gates_.emplace_back(std::make_shared<Gate>());
}

std::vector<RecordedRequest> ScriptedHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ScriptedHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Counts from the server's start, not from this call: with two requests recorded, a count of 3
    // waits for one more.
    return arrived_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

void ScriptedHttpServer::dispatch(const httplib::Request& request, httplib::Response& response) {
    // Copied under the lock but run outside it, so a handler held at a gate blocks neither other
    // requests nor the test's calls, and on() may replace it meanwhile.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({request.method, request.path, request.headers, request.body, request.remote_port});
        // Only the lookup treats HEAD as GET; the recorded request keeps its own method.
        const auto method = request.method == "HEAD" ? std::string("GET") : request.method;
        const auto found = handlers_.find({method, request.path});
        if (found != handlers_.end()) handler = found->second;
    }
    arrived_.notify_all();
    if (handler)
        handler(request, response);
    else
        response.status = 404;
}

ScriptedHttpServer::Handler ScriptedHttpServer::reply(int status, std::string body, httplib::Headers headers,
                                                      std::string contentType) {
    return [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        for (const auto& [name, value] : headers) response.set_header(name, value);
        response.set_content(body, contentType);
    };
}

ScriptedHttpServer::Handler ScriptedHttpServer::chunked(int status, std::vector<Chunk> chunks, BodyEnd end,
                                                        httplib::Headers headers, std::string contentType) {
    return [=](const httplib::Request&, httplib::Response& response) {
        response.status = status;
        for (const auto& [name, value] : headers) response.set_header(name, value);
        // The provider runs after the handler has returned, so it holds its own copy of the
        // chunks. One call writes them all, which is why the offset goes unused.
        response.set_chunked_content_provider(contentType, [chunks, end](std::size_t, httplib::DataSink& sink) {
            for (const auto& chunk : chunks) {
                if (chunk.delay.count() > 0) std::this_thread::sleep_for(chunk.delay);
                if (chunk.gate) chunk.gate->wait();
                // An empty chunk writes nothing and serves as a pure pause. A failed write means
                // the client is gone, so the rest is dropped.
                if (!chunk.bytes.empty() && !sink.write(chunk.bytes.data(), chunk.bytes.size())) return false;
            }
            if (end == BodyEnd::cut) return false;  // the connection closes without the body's end
            sink.done();
            return true;
        });
    };
}

ScriptedHttpServer::Handler ScriptedHttpServer::after(std::shared_ptr<Gate> gate, Handler then) {
    return
        [gate = std::move(gate), then = std::move(then)](const httplib::Request& request, httplib::Response& response) {
            gate->wait();
            then(request, response);
        };
}

}  // namespace tolvex::test
