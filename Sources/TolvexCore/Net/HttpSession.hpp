#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "Net/ByteLines.hpp"

namespace tolvex {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string url{};
    std::string method = "GET";
    HttpHeaders headers{};
    std::string body{};
    // How long the request may go without progress before it times out: to connect, then without a byte moving
    // either way. The session's limit when none. A long transfer that keeps moving, however slowly, is never cut.
    std::optional<std::chrono::duration<double>> timeout{};
    // How long making the connection may take (name lookup and TLS included); `timeout` when none.
    std::optional<std::chrono::duration<double>> connectTimeout{};
    // How long the first byte of the answer may take from the start of the request; none: no such limit. A server
    // that takes longer counts as not answering (UrlError::noAnswer), however busy the upload kept the transfer.
    std::optional<std::chrono::duration<double>> firstByteTimeout{};
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers{};  // of the final response, in the order received

    // A status of the success class, 200 to 299.
    static bool isSuccess(int status) { return status >= 200 && status <= 299; }

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;

    // "Retry-After" in seconds when it is a plain finite number (spaces and tabs around it do not count); none when
    // it is missing or anything else, an HTTP date included.
    std::optional<double> retryAfter() const;
};

struct HttpData {
    std::string body;
    HttpResponse response;
};

struct HttpBytes {
    std::unique_ptr<ByteStream> body;
    HttpResponse response;
};

// The settings a session gives its requests; later sessions copy them from the shared one.
struct HttpConfiguration {
    std::chrono::duration<double> requestTimeout{300};  // the inactivity limit of requests that set none
    // The largest body that data() keeps in memory; a larger one fails with CURLE_FILESIZE_EXCEEDED. Streamed
    // bodies have no limit here.
    std::size_t maxBodyBytes = std::size_t{256} << 20;
};

// The request to send after a redirect answer (`location` absolute), or none when it must not be followed: from
// https to anything else, to a scheme other than http and https, or with a body to another origin. A 303, and a
// 301 or 302 after a POST, become a GET without a body. Another origin gets only the headers that carry nothing
// secret (Accept…, Content-Type, Range, If-Range, User-Agent).
std::optional<HttpRequest> redirectedRequest(const HttpRequest& request, int status, const std::string& location);

// A pool of HTTP connections over libcurl, worked by one thread of its own: requests made through one session
// reuse its open connections, and no two sessions share one. Redirects are followed and content encodings decoded;
// nothing is written to disk. A session lives as long as somebody holds it, a running request or an unread body
// included; when the last holder lets go, its connections close. Any thread may use it.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    static std::shared_ptr<HttpSession> make(HttpConfiguration configuration = {});
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    const HttpConfiguration& configuration() const { return configuration_; }

    // The whole body and the response, whatever its status. Throws TransferFailure when the transfer fails and
    // CancellationError as soon as `stop` is requested.
    HttpData data(const HttpRequest& request, std::stop_token stop);

    // Returns once the head of the final response has arrived; the body arrives while the caller reads it, and
    // waits on the server while nobody reads. `stop` aborts the transfer until the body is read or dropped, and
    // dropping the body aborts it too. Failures as data(); those of the body come from its next().
    HttpBytes bytes(const HttpRequest& request, std::stop_token stop);

private:
    struct Transfer;
    class Body;

    explicit HttpSession(HttpConfiguration configuration);

    std::shared_ptr<Transfer> start(const HttpRequest& request, bool streaming);
    void configure(Transfer& transfer);
    std::optional<CURLcode> followRedirect(Transfer& transfer);
    void work();  // the session's thread
    void finish(Transfer& transfer, CURLcode result, bool aborted);
    void wake();

    const HttpConfiguration configuration_;
    CURLM* multi_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Transfer>> incoming_;  // guarded by mutex_: waiting to join the pool
    bool closing_ = false;                             // guarded by mutex_
    std::thread worker_;
};

}  // namespace tolvex
