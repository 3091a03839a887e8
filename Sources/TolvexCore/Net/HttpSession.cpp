#include "Net/HttpSession.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <limits>

#include "Concurrency/Errors.hpp"
#include "Net/NetworkErrors.hpp"
#include "Net/UrlParts.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr std::size_t bodyHighWater = std::size_t{1} << 20;  // unread bytes before a stream waits for its reader
constexpr int maxRedirects = 16;
// While transfers are under way curl is called at least once a second, which checks their inactivity limits;
// without any, the worker sleeps until a new request or the session's end wakes it.
constexpr int transferPollMs = 1000;
constexpr int idleWaitMs = std::numeric_limits<int>::max();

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

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A response that is not the answer: informational, or a redirect that names its target (followed or refused).
bool isInterim(const HttpResponse& response) {
    return response.status < 200 || (isRedirect(response.status) && response.header("Location"));
}

// Where a URL's requests go: scheme, host and port (the scheme's own when none is written); none when libcurl
// cannot read the URL.
std::optional<std::string> originOf(const std::string& url) {
    const auto parsed = RequestUrl::parse(url);
    if (!parsed || !parsed->scheme || !parsed->host) return std::nullopt;
    const auto scheme = text::lowercased(*parsed->scheme);
    const auto port = parsed->port.value_or(scheme == "https" ? "443" : scheme == "http" ? "80" : "");
    return scheme + "|" + text::lowercased(*parsed->host) + "|" + port;
}

// Headers that carry nothing secret; only these go along to another origin.
bool isPlainHeader(std::string_view name) {
    for (const std::string_view plain :
         {"Accept", "Accept-Encoding", "Accept-Language", "Content-Type", "If-Range", "Range", "User-Agent"})
        if (equalIgnoringCase(name, plain)) return true;
    return false;
}

// The hosts that never go through a proxy: the user's own list (no_proxy), and this machine, where our own
// servers listen.
std::string proxyExceptions() {
    const char* user = std::getenv("no_proxy");
    if (!user || !*user) user = std::getenv("NO_PROXY");
    const std::string own = "localhost,127.0.0.0/8,::1";
    if (!user || !*user) return own;
    if (std::string_view(user) == "*") return "*";
    return std::string(user) + "," + own;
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

std::optional<HttpRequest> redirectedRequest(const HttpRequest& request, int status, const std::string& location) {
    const auto from = originOf(request.url);
    const auto to = originOf(location);
    if (!from || !to) return std::nullopt;
    const bool toHttps = to->starts_with("https|");
    if (!toHttps && (!to->starts_with("http|") || from->starts_with("https|"))) return std::nullopt;

    HttpRequest next = request;
    next.url = location;
    const bool keepsBody = status == 307 || status == 308 || (status != 303 && request.method != "POST");
    if (!keepsBody) {
        next.method = request.method == "HEAD" ? "HEAD" : "GET";
        next.body.clear();
        std::erase_if(next.headers, [](const auto& header) { return equalIgnoringCase(header.first, "Content-Type"); });
    }
    if (*to == *from) return next;
    if (!next.body.empty()) return std::nullopt;  // a body is for the origin it was written for
    std::erase_if(next.headers, [](const auto& header) { return !isPlainHeader(header.first); });
    return next;
}

// One request in flight. The easy handle and `assembling` belong to the session's thread; the rest is shared
// with the reader under `mutex`. A whole body's reader waits for the end alone: only a stream's reader is woken
// for the head and each chunk.
struct HttpSession::Transfer {
    CURL* easy = curl_easy_init();
    curl_slist* headerList = nullptr;
    HttpRequest request;  // of the current hop: redirects change it
    int redirects = 0;
    bool streaming = false;
    HttpResponse assembling;    // the head being received
    std::size_t bodyLimit = 0;  // bytes a whole body read into memory may have
    bool tooLarge = false;      // the body passed bodyLimit

    // The inactivity limit: the time of the last byte moved either way, and the counts then.
    std::chrono::duration<double> idleLimit{};
    std::chrono::steady_clock::time_point lastMoved = std::chrono::steady_clock::now();
    curl_off_t movedDown = 0;
    curl_off_t movedUp = 0;
    bool idledOut = false;
    // The first-byte limit: when the request started, whether any of the answer has come, and whether it never did.
    std::optional<std::chrono::duration<double>> firstByteLimit{};
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();
    bool answered = false;
    bool unanswered = false;

    std::mutex mutex;
    std::condition_variable changed;
    HttpResponse response;  // complete once headReady
    bool headReady = false;
    std::string body;     // received and not yet taken
    bool paused = false;  // a chunk was held back because `body` was full
    bool finished = false;
    bool aborted = false;  // ended by abortRequested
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
        transfer.answered = true;
        if (line.starts_with("HTTP/")) {
            head = {};
            const auto space = line.find(' ');
            if (space != std::string_view::npos)
                std::from_chars(line.data() + space + 1, line.data() + line.size(), head.status);
        } else if (line.empty()) {
            if (!isInterim(head)) {
                std::lock_guard lock(transfer.mutex);
                transfer.publishHead();
                if (transfer.streaming) transfer.changed.notify_all();
            }
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            head.headers.emplace_back(trimmedSpaces(line.substr(0, colon)), trimmedSpaces(line.substr(colon + 1)));
        }
        return size * count;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        if (isInterim(transfer.assembling)) return size * count;  // a redirect's own page
        {
            std::lock_guard lock(transfer.mutex);
            if (transfer.streaming && transfer.body.size() >= bodyHighWater) {
                transfer.paused = true;
                return CURL_WRITEFUNC_PAUSE;
            }
            if (!transfer.streaming && transfer.body.size() + size * count > transfer.bodyLimit) {
                transfer.tooLarge = true;
                return 0;
            }
            transfer.publishHead();
            transfer.body.append(data, size * count);
        }
        if (transfer.streaming) transfer.changed.notify_all();
        return size * count;
    }

    // Ends the transfer once no byte has moved either way for idleLimit, or when the answer's first byte is later
    // than firstByteLimit; a wait that we caused by holding the body back for a slow reader does not count.
    static int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto& transfer = *static_cast<Transfer*>(user);
        const auto now = std::chrono::steady_clock::now();
        if (transfer.firstByteLimit && !transfer.answered && now - transfer.startedAt >= *transfer.firstByteLimit) {
            transfer.unanswered = true;
            return 1;
        }
        bool heldBack = false;
        {
            std::lock_guard lock(transfer.mutex);
            heldBack = transfer.paused;
        }
        if (heldBack || down != transfer.movedDown || up != transfer.movedUp) {
            transfer.movedDown = down;
            transfer.movedUp = up;
            transfer.lastMoved = now;
            return 0;
        }
        if (now - transfer.lastMoved < transfer.idleLimit) return 0;
        transfer.idledOut = true;
        return 1;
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
        if (transfer.unanswered) throw TransferFailure::unanswered();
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
    transfer->request = request;
    transfer->bodyLimit = configuration_.maxBodyBytes;
    transfer->idleLimit = request.timeout.value_or(configuration_.requestTimeout);
    transfer->firstByteLimit = request.firstByteTimeout;
    configure(*transfer);
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(transfer);
    }
    wake();
    return transfer;
}

// Sets the easy handle up for the transfer's current request. Redirects are followed here, not by curl, so that
// each hop can be checked (see redirectedRequest).
void HttpSession::configure(Transfer& transfer) {
    CURL* easy = transfer.easy;
    const auto& request = transfer.request;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, proxyExceptions().c_str());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!transfer.streaming)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.bodyLimit));

    // Inactivity limits only: connecting, then no byte moving either way (checked at least once a second).
    const double seconds = request.connectTimeout.value_or(transfer.idleLimit).count();
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(std::ceil(seconds * 1000))));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);

    curl_slist_free_all(std::exchange(transfer.headerList, nullptr));
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        hasContentType = hasContentType || equalIgnoringCase(name, "Content-Type");
        // curl sends a header with an empty value only when it ends in ";".
        const auto line = value.empty() ? name + ";" : name + ": " + value;
        transfer.headerList = curl_slist_append(transfer.headerList, line.c_str());
    }
    // No "Expect: 100-continue" pause before a body, and no form content type that the caller did not ask for.
    transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
    if (!hasContentType) transfer.headerList = curl_slist_append(transfer.headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);

    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST" || !request.body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
    }
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
}

// After a finished hop: nothing when its answer is final; CURLE_OK when it was a redirect and the next hop has
// started on the same handle; otherwise the error that ends the transfer, as curl would give it.
std::optional<CURLcode> HttpSession::followRedirect(Transfer& transfer) {
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location);
    if (!isRedirect(static_cast<int>(status)) || !location) return std::nullopt;
    if (++transfer.redirects > maxRedirects) return CURLE_TOO_MANY_REDIRECTS;
    auto next = redirectedRequest(transfer.request, static_cast<int>(status), location);
    if (!next) return CURLE_UNSUPPORTED_PROTOCOL;
    curl_multi_remove_handle(multi_, transfer.easy);
    curl_easy_reset(transfer.easy);
    transfer.request = std::move(*next);
    configure(transfer);
    curl_multi_add_handle(multi_, transfer.easy);
    return CURLE_OK;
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
            auto result = message->data.result;
            if (result == CURLE_OK) {
                if (const auto hop = followRedirect(**done)) {
                    if (*hop == CURLE_OK) continue;
                    result = *hop;
                }
            }
            finish(**done, result, false);
            active.erase(done);
        }
        curl_multi_poll(multi_, nullptr, 0, active.empty() ? idleWaitMs : transferPollMs, nullptr);
    }
    // Only transfers whose readers have gone are left when the last holder lets the session go.
    for (auto& transfer : active) finish(*transfer, CURLE_ABORTED_BY_CALLBACK, true);
}

void HttpSession::finish(Transfer& transfer, CURLcode result, bool aborted) {
    curl_multi_remove_handle(multi_, transfer.easy);
    // Our own limits end a transfer through its callbacks; say which limit it was.
    if (result == CURLE_ABORTED_BY_CALLBACK && (transfer.idledOut || transfer.unanswered))
        result = CURLE_OPERATION_TIMEDOUT;
    if (result == CURLE_WRITE_ERROR && transfer.tooLarge) result = CURLE_FILESIZE_EXCEEDED;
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
