#pragma once

#include <curl/curl.h>

#include <exception>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex {

// The kinds of transfer failure that the rest of the system tells apart (retry decisions, texts).
enum class UrlError {
    timedOut,
    cannotFindHost,
    cannotConnectToHost,
    notConnectedToInternet,
    networkConnectionLost,       // the connection dropped during the transfer
    noAnswer,                    // the server took the request and sent nothing back within its first-byte limit
    secureConnectionFailed,      // the TLS handshake failed
    serverCertificateUntrusted,  // the server's certificate failed verification: never worth retrying
    cancelled,                   // the caller's stop token fired
    other,
};

// The case's name, for the debug log and for test failures.
std::ostream& operator<<(std::ostream& out, UrlError error);

// How a libcurl transfer of our HTTP layer failed: curl's result code, whether the caller's stop
// token had fired (which makes any result a cancellation), and the system's errno of the last
// connect attempt (CURLINFO_OS_ERRNO; 0 when unknown).
class TransferFailure : public std::exception {
public:
    explicit TransferFailure(CURLcode code, bool stopRequested = false, int osErrno = 0);
    // A request whose answer did not begin within its first-byte limit: a timeout, told apart as noAnswer.
    static TransferFailure unanswered();

    CURLcode code() const { return code_; }
    bool stopRequested() const { return stopRequested_; }
    int osErrno() const { return osErrno_; }

    UrlError urlError() const;

    // libcurl's description of the code.
    const char* what() const noexcept override;

private:
    CURLcode code_;
    bool stopRequested_;
    int osErrno_;
    bool unanswered_ = false;
};

namespace NetworkErrors {

// The user text for a failed request to `url` (none when unknown). The host part is the URL's host
// (with ":" and the port when the URL names one), else the whole URL text, else empty. A timeout,
// an answer that never began, an unknown host, a connection that could not be made and one that was
// lost get their own "net." texts;
// everything else is "net.generic" with the error's own description as the reason. The texts come
// from InstalledLocalizer (which shows the key when it lacks it), else from built-in English.
std::string describe(const std::exception& error, const std::optional<std::string>& url);

// Whether a host is on a private network: a literal IPv4 address in 10/8, 172.16/12, 192.168/16 or
// the link-local 169.254/16, or a name ending in ".local". Host names that merely begin like such an
// address ("10.example.com") are not; neither are loopback addresses nor "localhost".
bool isPrivateHost(std::string_view host);

}  // namespace NetworkErrors

}  // namespace tolvex
