#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Concurrency/Clock.hpp"
#include "Localization/ModelError.hpp"
#include "Net/ByteLines.hpp"
#include "Net/HttpSession.hpp"

namespace tolvex {

struct HttpLines {
    ByteLines lines;
    HttpResponse response;
};

// The one place where the core speaks HTTP: the shared session that every cloud and local-server call goes
// through, the rules that replace it, and the request helpers. Status codes are the callers' business: every
// response comes back whatever its status, and only a failure of the transfer throws. Any thread may call.
class HTTP {
public:
    // A shared session unused for longer than this many seconds is replaced at its next hand-out, so that no
    // request meets connections that went stale while idle.
    static constexpr double idleLimit = 25;

    // `clock` gives the wall-clock time of the idle rule and must outlive this.
    explicit HTTP(Clock& clock = Clock::real());
    HTTP(const HTTP&) = delete;
    HTTP& operator=(const HTTP&) = delete;

    // The process-wide instance, created on first use.
    static HTTP& shared();

    // The shared session, after the idle rule; the first one is made at the first hand-out with the default
    // configuration (300 seconds without progress make a request time out).
    std::shared_ptr<HttpSession> session();
    // Installs `session` as the shared one, as just used.
    void setSession(std::shared_ptr<HttpSession> session);
    // A new session with the shared one's configuration, sharing no connections with it and never stored. The
    // caller owns it: letting it go closes its connections once its requests have ended.
    std::shared_ptr<HttpSession> freshSession();
    // Replaces the shared session by a new one with its configuration. Requests running on the old one finish.
    void renewSession();
    // Renews the shared session after `error` when it is a timeout (or an answer that never began) of a request to
    // a host other than "127.0.0.1", "localhost" and "::1"; does nothing otherwise.
    void timedOut(const std::exception& error, const std::optional<std::string>& url);
    // A failed transfer to `url` as the user reads it, after the timeout rule: ModelError with the ready text of
    // NetworkErrors::describe, transient only for a lost connection. For failures met while reading lines.
    ModelError failure(const std::exception& error, const std::string& url);

    // The whole body and the response, on the shared session. A failure of the transfer throws ModelError with
    // the ready text of NetworkErrors::describe, transient only for a lost connection; `stop` throws
    // CancellationError at once.
    HttpData data(const HttpRequest& request, std::stop_token stop);
    // The body as lines and the response, once the response head has arrived; failures as data(). `stop` aborts
    // the transfer until the lines have been read or dropped; a failure while reading comes from the lines as the
    // transfer reported it (TransferFailure, CancellationError, LineTooLong), not as ModelError.
    HttpLines lines(const HttpRequest& request, std::stop_token stop);

    // At most the first 51 lines, joined by line feeds; ends quietly at a failure of the stream, with the lines
    // read so far. For the body of a streamed response that failed.
    static std::string text(ByteLines& lines);

private:
    Clock& clock_;
    std::mutex sessionLock_;
    std::shared_ptr<HttpSession> shared_;  // guarded by sessionLock_, made at the first hand-out
    Clock::Date lastUsed_;                 // guarded by sessionLock_
};

// The message of a JSON error body: the string "error.message", else the string "error", else the text itself.
std::string errorMessage(std::string_view text);

}  // namespace tolvex
