#include "Net/HTTP.hpp"

#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"
#include "Net/NetworkErrors.hpp"
#include "Net/UrlParts.hpp"

namespace tolvex {

namespace {

constexpr int maxErrorLines = 51;

// The host of a URL, without the brackets of an IPv6 address; nothing when the URL has none.
std::optional<std::string> hostOf(const std::string& url) {
    const auto parsed = RequestUrl::parse(url);
    if (!parsed || !parsed->host) return std::nullopt;
    std::string text = *parsed->host;
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

HTTP::HTTP(Clock& clock) : clock_(clock) {}

HTTP& HTTP::shared() {
    static HTTP instance;
    return instance;
}

std::shared_ptr<HttpSession> HTTP::session() {
    std::shared_ptr<HttpSession> replaced;  // lets go after the lock: its running requests finish first
    std::lock_guard lock(sessionLock_);
    const auto now = clock_.date();
    if (!shared_) {
        shared_ = HttpSession::make();
    } else if (now - lastUsed_ > std::chrono::duration<double>(idleLimit)) {
        replaced = std::exchange(shared_, HttpSession::make(shared_->configuration()));
    }
    lastUsed_ = now;
    return shared_;
}

void HTTP::setSession(std::shared_ptr<HttpSession> session) {
    std::shared_ptr<HttpSession> replaced;
    std::lock_guard lock(sessionLock_);
    replaced = std::exchange(shared_, std::move(session));
    lastUsed_ = clock_.date();
}

std::shared_ptr<HttpSession> HTTP::freshSession() { return HttpSession::make(session()->configuration()); }

void HTTP::renewSession() {
    std::shared_ptr<HttpSession> replaced;
    std::lock_guard lock(sessionLock_);
    auto configuration = shared_ ? shared_->configuration() : HttpConfiguration{};
    replaced = std::exchange(shared_, HttpSession::make(configuration));
    if (!replaced) lastUsed_ = clock_.date();
}

void HTTP::timedOut(const std::exception& error, const std::optional<std::string>& url) {
    const auto* transfer = dynamic_cast<const TransferFailure*>(&error);
    if (!transfer || !url) return;
    if (transfer->urlError() != UrlError::timedOut && transfer->urlError() != UrlError::noAnswer) return;
    const auto host = hostOf(*url);
    if (!host || *host == "127.0.0.1" || *host == "localhost" || *host == "::1") return;
    renewSession();
}

ModelError HTTP::failure(const std::exception& error, const std::string& url) {
    timedOut(error, url);
    const auto* transfer = dynamic_cast<const TransferFailure*>(&error);
    const bool lost = transfer && transfer->urlError() == UrlError::networkConnectionLost;
    return ModelError(NetworkErrors::describe(error, url), lost);
}

HttpData HTTP::data(const HttpRequest& request, std::stop_token stop) {
    auto current = session();
    try {
        return current->data(request, std::move(stop));
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        throw failure(error, request.url);
    }
}

HttpLines HTTP::lines(const HttpRequest& request, std::stop_token stop) {
    auto current = session();
    try {
        auto bytes = current->bytes(request, std::move(stop));
        return {ByteLines(std::move(bytes.body)), std::move(bytes.response)};
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        throw failure(error, request.url);
    }
}

std::string HTTP::text(ByteLines& lines) {
    std::string text;
    try {
        for (int count = 0; count < maxErrorLines; ++count) {
            auto line = lines.next();
            if (!line) break;
            if (count > 0) text += '\n';
            text += *line;
        }
    } catch (const std::exception&) {
        // The lines read so far are what there is to show.
    }
    return text;
}

std::string errorMessage(std::string_view text) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::string(text);
    const auto error = json.find("error");
    if (error == json.end()) return std::string(text);
    if (error->is_string()) return error->get<std::string>();
    if (error->is_object()) {
        const auto message = error->find("message");
        if (message != error->end() && message->is_string()) return message->get<std::string>();
    }
    return std::string(text);
}

}  // namespace tolvex
