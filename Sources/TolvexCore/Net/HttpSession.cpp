#include "Net/HttpSession.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <functional>

#include "Concurrency/Errors.hpp"
#include "Net/NetworkErrors.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr std::size_t bodyHighWater = std::size_t{1} << 20;  // unread bytes before a stream waits for its reader
constexpr long maxRedirects = 16;
constexpr int idlePollMs = 1000;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string_view trimmedSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A response that curl answers itself by following it: informational, or a redirect that names its target.
bool isInterim(const HttpResponse& response) {
    const int status = response.status;
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return status < 200 || (redirect && response.header("Location"));
}

void initialiseCurl() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (equalIgnoringCase(key, name)) return value;
    return std::nullopt;
}

std::optional<double> HttpResponse::retryAfter() const {
    const auto value = header("Retry-After");
    if (!value) return std::nullopt;
    const auto number = text::trimmedSpacesAndTabs(*value);
    double seconds = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), seconds);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

// One request in flight. The easy handle and `assembling` belong to the session's thread; the rest is shared
// with the reader under `mutex`.
struct HttpSession::Transfer {
    CURL* easy = curl_easy_init();
    curl_slist* headerList = nullptr;
    std::string requestBody;
    bool streaming = false;
    HttpResponse assembling;  // the head being received

    std::mutex mutex;
    std::condition_variable changed;
    HttpResponse response;  // complete once headReady
    bool headReady = false;
    std::string body;       // received and not yet taken
    bool paused = false;    // a chunk was held back because `body` was full
    bool finished = false;
    bool aborted = false;   // ended by abortRequested
    CURLcode result = CURLE_OK;
    int osErrno = 0;

    std::atomic<bool> abortRequested{false};
    std::atomic<bool> resumeRequested{false};

    ~Transfer() {
        curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    // Requires mutex.
    void publishHead() {
        if (headReady) return;
        response = assembling;
        headReady = true;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        std::string_view line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        auto& head = transfer.assembling;
        if (line.starts_with("HTTP/")) {
            head = {};
            const auto space = line.find(' ');
            if (space != std::string_view::npos)
                std::from_chars(line.data() + space + 1, line.data() + line.size(), head.status);
        } else if (line.empty()) {
            if (!isInterim(head)) {
                std::lock_guard lock(transfer.mutex);
                transfer.publishHead();
                transfer.changed.notify_all();
            }
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            head.headers.emplace_back(trimmedSpaces(line.substr(0, colon)), trimmedSpaces(line.substr(colon + 1)));
        }
        return size * count;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        {
            std::lock_guard lock(transfer.mutex);
            if (transfer.streaming && transfer.body.size() >= bodyHighWater) {
                transfer.paused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            transfer.publishHead();
            transfer.body.append(data, size * count);
        }
        transfer.changed.notify_all();
        return size * count;
    }
};

// The body of a streamed response, and the reader's hold on its transfer.
class HttpSession::Body final : public ByteStream {
public:
    Body(std::shared_ptr<HttpSession> session, std::shared_ptr<Transfer> transfer, std::stop_token stop)
        : session_(std::move(session)), transfer_(std::move(transfer)), onStop_(std::move(stop), [this] { abort(); }) {}

    ~Body() override { abort(); }

    // Waits for the head of the final response.
    HttpResponse head() {
        auto& transfer = *transfer_;
        std::unique_lock lock(transfer.mutex);
        transfer.changed.wait(lock, [&] { return transfer.headReady || transfer.finished; });
        if (!transfer.headReady) throwFailure(transfer);
        return transfer.response;
    }

    std::optional<std::string> next() override {
        auto& transfer = *transfer_;
        std::unique_lock lock(transfer.mutex);
        transfer.changed.wait(lock, [&] { return !transfer.body.empty() || transfer.finished; });
        if (!transfer.body.empty()) {
            auto chunk = std::exchange(transfer.body, {});
            if (transfer.paused) {
                transfer.resumeRequested = true;
                lock.unlock();
                session_->wake();
            }
            return chunk;
        }
        if (transfer.aborted || transfer.result != CURLE_OK) throwFailure(transfer);
        return std::nullopt;
    }

    // Requires the transfer's mutex and a finished transfer.
    [[noreturn]] static void throwFailure(const Transfer& transfer) {
        if (transfer.aborted) throw CancellationError();
        throw TransferFailure(transfer.result, false, transfer.osErrno);
    }

private:
    void abort() {
        {
            std::lock_guard lock(transfer_->mutex);
            if (transfer_->finished) return;
        }
        transfer_->abortRequested = true;
        session_->wake();
    }

    std::shared_ptr<HttpSession> session_;
    std::shared_ptr<Transfer> transfer_;
    std::stop_callback<std::function<void()>> onStop_;  // declared last: gone before the rest
};

std::shared_ptr<HttpSession> HttpSession::make(HttpConfiguration configuration) {
    return std::shared_ptr<HttpSession>(new HttpSession(configuration));
}

HttpSession::HttpSession(HttpConfiguration configuration) : configuration_(configuration) {
    initialiseCurl();
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { work(); });
}

HttpSession::~HttpSession() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake();
    worker_.join();
    curl_multi_cleanup(multi_);
}

HttpData HttpSession::data(const HttpRequest& request, std::stop_token stop) {
    if (stop.stop_requested()) throw CancellationError();
    auto transfer = start(request, false);
    Body body(shared_from_this(), transfer, std::move(stop));
    std::unique_lock lock(transfer->mutex);
    transfer->changed.wait(lock, [&] { return transfer->finished; });
    if (transfer->aborted || transfer->result != CURLE_OK) Body::throwFailure(*transfer);
    return {std::move(transfer->body), transfer->response};
}

HttpBytes HttpSession::bytes(const HttpRequest& request, std::stop_token stop) {
    if (stop.stop_requested()) throw CancellationError();
    auto body = std::make_unique<Body>(shared_from_this(), start(request, true), std::move(stop));
    auto head = body->head();
    return {std::move(body), std::move(head)};
}

std::shared_ptr<HttpSession::Transfer> HttpSession::start(const HttpRequest& request, bool streaming) {
    auto transfer = std::make_shared<Transfer>();
    if (!transfer->easy) throw TransferFailure(CURLE_FAILED_INIT);
    transfer->streaming = streaming;
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // Inactivity limits only: connecting, then at least one byte a second moving.
    const double seconds = request.timeout.value_or(configuration_.requestTimeout).count();
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(std::ceil(seconds * 1000))));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(seconds))));

    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        hasContentType = hasContentType || equalIgnoringCase(name, "Content-Type");
        // curl sends a header with an empty value only when it ends in ";".
        const auto line = value.empty() ? name + ";" : name + ": " + value;
        transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
    }
    // No "Expect: 100-continue" pause before a body, and no form content type that the caller did not ask for.
    transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    if (!hasContentType) transfer->headerList = curl_slist_append(transfer->headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST" || !request.body.empty()) {
        transfer->requestBody = request.body;
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->requestBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->requestBody.c_str());
    }
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());

    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(transfer);
    }
    wake();
    return transfer;
}

void HttpSession::work() {
    std::vector<std::shared_ptr<Transfer>> active;
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (closing_) break;
            for (auto& transfer : incoming_) {
                curl_multi_add_handle(multi_, transfer->easy);
                active.push_back(std::move(transfer));
            }
            incoming_.clear();
        }
        std::erase_if(active, [&](const std::shared_ptr<Transfer>& transfer) {
            if (transfer->abortRequested) {
                finish(*transfer, CURLE_ABORTED_BY_CALLBACK, true);
                return true;
            }
            if (transfer->resumeRequested.exchange(false)) {
                {
                    std::lock_guard lock(transfer->mutex);
                    transfer->paused = false;
                }
                curl_easy_pause(transfer->easy, CURLPAUSE_CONT);  // may deliver the held-back chunk at once
            }
            return false;
        });

        int running = 0;
        curl_multi_perform(multi_, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            const auto done = std::ranges::find(active, message->easy_handle, [](const auto& t) { return t->easy; });
            if (done == active.end()) continue;
            finish(**done, message->data.result, false);
            active.erase(done);
        }
        curl_multi_poll(multi_, nullptr, 0, idlePollMs, nullptr);
    }
    // Only transfers whose readers have gone are left when the last holder lets the session go.
    for (auto& transfer : active) finish(*transfer, CURLE_ABORTED_BY_CALLBACK, true);
}

void HttpSession::finish(Transfer& transfer, CURLcode result, bool aborted) {
    curl_multi_remove_handle(multi_, transfer.easy);
    long osErrno = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_OS_ERRNO, &osErrno);
    {
        std::lock_guard lock(transfer.mutex);
        transfer.finished = true;
        transfer.aborted = aborted;
        transfer.result = result;
        transfer.osErrno = static_cast<int>(osErrno);
        if (!aborted && result == CURLE_OK) transfer.publishHead();
    }
    transfer.changed.notify_all();
}

void HttpSession::wake() { curl_multi_wakeup(multi_); }

}  // namespace tolvex
