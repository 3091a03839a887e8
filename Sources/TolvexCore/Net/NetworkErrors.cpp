/*
 * Sorts a failed libcurl transfer into a UrlError kind and turns it into a text for the user.
 * TransferFailure holds the raw facts and reduces them to a kind only when asked; describe() then
 * goes from kind to text key to localized text, with the host cut out of the URL. An exception of
 * another type takes the same path as UrlError::other. The private-host test stands apart from
 * this: it judges the host's text alone and looks no name up.
 */
#include "Net/NetworkErrors.hpp"

#include <arpa/inet.h>

#include <array>
#include <cerrno>
#include <ostream>

#include "Localization/InstalledLocalizer.hpp"
#include "Net/UrlParts.hpp"

namespace tolvex {

std::ostream& operator<<(std::ostream& out, UrlError error) {
    // The enumerator's value is the index here, so the names must stay in the order of UrlError. A
    // value past the table prints as a number, for instance "UrlError 10".
    static constexpr std::array names{"timedOut",
                                      "cannotFindHost",
                                      "cannotConnectToHost",
                                      "notConnectedToInternet",
                                      "networkConnectionLost",
                                      "noAnswer",
                                      "secureConnectionFailed",
                                      "serverCertificateUntrusted",
                                      "cancelled",
                                      "other"};
    const auto index = std::size_t(error);
    return index < names.size() ? out << names[index] : out << "UrlError " << index;
}

TransferFailure::TransferFailure(CURLcode code, bool stopRequested, int osErrno)
    : code_(code), stopRequested_(stopRequested), osErrno_(osErrno) {}

// Keeps curl's timeout code, so code() and what() still report a timeout; only the flag makes
// urlError() tell it apart.
TransferFailure TransferFailure::unanswered() {
    TransferFailure failure(CURLE_OPERATION_TIMEDOUT);
    failure.unanswered_ = true;
    return failure;
}

UrlError TransferFailure::urlError() const {
    // The two flags come before the code: a stopped transfer is a cancellation whatever curl
    // reported, and an unanswered one would otherwise fall into timedOut through its code.
    if (stopRequested_) return UrlError::cancelled;
    if (unanswered_) return UrlError::noAnswer;
    switch (code_) {
        case CURLE_OPERATION_TIMEDOUT:
            return UrlError::timedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
            return UrlError::cannotFindHost;
        case CURLE_COULDNT_CONNECT:
            // ENETUNREACH and ENETDOWN mean there is no way out to the network at all. Any other
            // errno, such as ECONNREFUSED or the default 0, puts the failure down to the host.
            return osErrno_ == ENETUNREACH || osErrno_ == ENETDOWN ? UrlError::notConnectedToInternet
                                                                   : UrlError::cannotConnectToHost;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:  // a connection or stream that HTTP/2 reset: as lost as a dropped connection
        case CURLE_HTTP2_STREAM:
            return UrlError::networkConnectionLost;
        case CURLE_SSL_CONNECT_ERROR:
            return UrlError::secureConnectionFailed;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return UrlError::serverCertificateUntrusted;
        default:
            return UrlError::other;
    }
}

const char* TransferFailure::what() const noexcept { return curl_easy_strerror(code_); }

namespace NetworkErrors {

namespace {

// Used by describe() while no localizer is installed. It needs an entry for each key that keyFor()
// can return, and a placeholder works only if describe() sets a parameter of that name.
const Localizer& builtInEnglish() {
    static const Localizer english(
        UITexts{{"en",
                 {
                     {"net.timeout", "{host} did not respond in time."},
                     {"net.noAnswer", "The provider at {host} did not answer. Try again later."},
                     {"net.connectionLost", "The connection to {host} was lost. Try again."},
                     {"net.unreachable", "No route to {host}. Check the address and the network connection."},
                     {"net.notFound", "Host {host} not found. Check the address."},
                     {"net.generic", "Cannot connect to {host}: {reason}"},
                 }}},
        UILanguage::en);
    return english;
}

// The URL's host (and explicit port), else its whole text, else empty.
std::string hostPart(const std::optional<std::string>& url) {
    if (!url) return {};
    const auto parsed = RequestUrl::parse(*url);
    // Text that does not parse, or has no host, is shown whole, so the user still sees what was
    // entered. With host "example.org" and port "8443" the result is "example.org:8443".
    if (!parsed || !parsed->host || parsed->host->empty()) return *url;
    auto host = *parsed->host;
    if (parsed->port) host.append(":").append(*parsed->port);
    return host;
}

std::string_view keyFor(UrlError error) {
    switch (error) {
        case UrlError::timedOut:
            return "net.timeout";
        case UrlError::noAnswer:
            return "net.noAnswer";
        case UrlError::cannotFindHost:
            return "net.notFound";
        case UrlError::cannotConnectToHost:
        case UrlError::notConnectedToInternet:
            return "net.unreachable";
        case UrlError::networkConnectionLost:
            return "net.connectionLost";
        // TLS failures, cancellations and unsorted errors share this key; the reason added in
        // describe() is what distinguishes them.
        default:
            return "net.generic";
    }
}

}  // namespace

std::string describe(const std::exception& error, const std::optional<std::string>& url) {
    // The cast gives null for an exception that is not a TransferFailure, which is then treated as
    // UrlError::other and so shows its own what().
    auto failure = dynamic_cast<const TransferFailure*>(&error);
    auto key = keyFor(failure ? failure->urlError() : UrlError::other);
    TextParams params{{"host", hostPart(url)}};
    if (key == "net.generic") params["reason"] = error.what();
    auto current = InstalledLocalizer::get();
    return current ? (*current)(key, params) : builtInEnglish()(key, params);
}

bool isPrivateHost(std::string_view host) {
    if (host.ends_with(".local")) return true;
    in_addr address{};
    // inet_pton needs a terminated string, which a string_view does not promise, hence the copy.
    // It accepts only a complete dotted address, so "10.example.com" and IPv6 literals end here as
    // not private.
    if (inet_pton(AF_INET, std::string(host).c_str(), &address) != 1) return false;
    auto first = reinterpret_cast<const unsigned char*>(&address.s_addr);
    return first[0] == 10 || (first[0] == 172 && first[1] >= 16 && first[1] <= 31) ||
           (first[0] == 192 && first[1] == 168) || (first[0] == 169 && first[1] == 254);
}

}  // namespace NetworkErrors

}  // namespace tolvex
