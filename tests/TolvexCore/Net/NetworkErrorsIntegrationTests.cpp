/*
 * Makes real transfers fail in chosen ways and checks what TransferFailure and NetworkErrors make
 * of them. Each test sets up a local endpoint or an unresolvable name, runs fetch on it, and
 * compares the libcurl code, then the UrlError, and in most tests the text for the user. fetch
 * blocks until the transfer ends, so a server that has to answer must be set up before the call.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <cerrno>
#include <stop_token>
#include <string>
#include <thread>

#include "Net/NetworkErrors.hpp"
#include "support/ChildProcess.hpp"
#include "support/FreePort.hpp"
#include "support/RawServer.hpp"
#include "support/TestPaths.hpp"

// Real libcurl failures against servers on 127.0.0.1, and how they are named and described.
namespace tolvex {
namespace {

using test::RawServer;

// libcurl takes any other return value than the full byte count as a write error and ends the
// transfer.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
int stopWhenAsked(void* token, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::stop_token*>(token)->stop_requested() ? 1 : 0;
}

// One GET as our HTTP layer makes it, reported the way that layer reports a failure.
TransferFailure fetch(const std::string& url, std::stop_token stop = {}, long timeoutMs = 20000,
                      const std::string& caFile = {}) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");  // never a proxy from the environment
    // Names are looked up through a resolver on 127.0.0.1 that refuses, so no test query leaves the machine.
    const std::string resolver = "http://127.0.0.1:" + std::to_string(test::freeLocalPort()) + "/dns-query";
    curl_easy_setopt(curl, CURLOPT_DOH_URL, resolver.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    // Progress reporting is off by default, and the callback below would then never run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenAsked);
    // Points at the by-value parameter, which lives until fetch returns and so outlasts the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    CURLcode code = curl_easy_perform(curl);
    // libcurl writes a long through this pointer, so an int would not do. It has to be read before
    // the cleanup frees the handle.
    long osErrno = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
    curl_easy_cleanup(curl);
    // The stop state is passed next to the code because the code alone does not tell a
    // cancellation from another failure. A transfer that succeeded would come back as CURLE_OK and
    // fail the test's check of the code.
    return TransferFailure(code, stop.stop_requested(), static_cast<int>(osErrno));
}

std::string noRouteMessage(const std::string& host) {
    return "No route to " + host + ". Check the address and the network connection.";
}

// The errno matters here: the same libcurl code with ENETUNREACH would mean
// notConnectedToInternet. The text names the host together with its port.
TEST(NetworkFailures, RefusedPortCannotConnect) {
    std::string host = "127.0.0.1:" + std::to_string(test::freeLocalPort());
    auto failure = fetch("http://" + host + "/");
    EXPECT_EQ(failure.code(), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(failure.osErrno(), ECONNREFUSED);
    EXPECT_EQ(failure.urlError(), UrlError::cannotConnectToHost);
    EXPECT_EQ(NetworkErrors::describe(failure, "http://" + host + "/"), noRouteMessage(host));
}

// The top-level domain .invalid is reserved and never resolves, so the outcome does not depend on
// a real name staying unregistered.
TEST(NetworkFailures, InvalidHostIsNotFound) {
    auto failure = fetch("http://tolvex-test.invalid/");
    EXPECT_EQ(failure.code(), CURLE_COULDNT_RESOLVE_HOST);
    EXPECT_EQ(failure.urlError(), UrlError::cannotFindHost);
    EXPECT_EQ(NetworkErrors::describe(failure, "http://tolvex-test.invalid/"),
              "Host tolvex-test.invalid not found. Check the address.");
}

TEST(NetworkFailures, ServerClosingMidBodyLosesTheConnection) {
    RawServer server;
    // The header promises 1000 bytes but only 20 follow, so libcurl can tell that the body was cut
    // short.
    server.serve("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly the first bytes");
    auto failure = fetch(server.url());
    EXPECT_EQ(failure.code(), CURLE_PARTIAL_FILE);
    EXPECT_EQ(failure.urlError(), UrlError::networkConnectionLost);
    EXPECT_EQ(NetworkErrors::describe(failure, server.url()),
              "The connection to " + server.host() + " was lost. Try again.");
}

// No byte of an answer gives a different libcurl code than a body cut short, yet both must count
// as a lost connection.
TEST(NetworkFailures, ServerClosingWithoutAnswerLosesTheConnection) {
    RawServer server;
    server.serve("");
    auto failure = fetch(server.url());
    EXPECT_EQ(failure.code(), CURLE_GOT_NOTHING);
    EXPECT_EQ(failure.urlError(), UrlError::networkConnectionLost);
}

TEST(NetworkFailures, SilentServerTimesOut) {
    RawServer server;  // never accepts, never answers
    // 200 ms replaces the default limit of 20 s, which the test would otherwise wait out in full.
    auto failure = fetch(server.url(), {}, 200);
    EXPECT_EQ(failure.code(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(failure.urlError(), UrlError::timedOut);
    EXPECT_EQ(NetworkErrors::describe(failure, server.url()), server.host() + " did not respond in time.");
}

TEST(NetworkFailures, StopTokenAbortIsTheCancellation) {
    RawServer server;
    std::stop_source stop;
    // The stop is requested before the transfer starts, so the first progress callback already
    // ends it and no answer is needed.
    stop.request_stop();
    auto failure = fetch(server.url(), stop.get_token());
    EXPECT_EQ(failure.code(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(failure.urlError(), UrlError::cancelled);
}

// The client expects a TLS handshake and gets plain HTTP. This failure has no text of its own: the
// generic one is used, with libcurl's description as the reason.
TEST(NetworkFailures, PlainServerFailsTheTlsHandshake) {
    RawServer server;
    server.serve("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n", true);
    auto failure = fetch(server.url("https"));
    EXPECT_EQ(failure.code(), CURLE_SSL_CONNECT_ERROR);
    EXPECT_EQ(failure.urlError(), UrlError::secureConnectionFailed);
    EXPECT_EQ(NetworkErrors::describe(failure, server.url("https")),
              "Cannot connect to " + server.host() + ": " + curl_easy_strerror(CURLE_SSL_CONNECT_ERROR));
}

TEST(NetworkFailures, CertificateForAnotherNameIsUntrusted) {
    test::TempDir folder;
    auto cert = (folder / "cert.pem").string(), key = (folder / "key.pem").string();
    // Needs the openssl program on the machine. -nodes leaves the key unencrypted, so the server
    // can load it without a passphrase.
    test::ChildProcess openssl("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                           "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj",
                                           "/CN=elsewhere.test", "-addext", "subjectAltName=DNS:elsewhere.test"});
    // Waiting for the exit makes sure both files are written before the server reads them.
    ASSERT_EQ(openssl.wait(), 0);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/file",
               [](const httplib::Request&, httplib::Response& response) { response.set_content("x", "text/plain"); });
    // Binding before the thread starts makes the port known here, in time for the URL.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    // The certificate is trusted but names another host.
    auto failure = fetch("https://127.0.0.1:" + std::to_string(port) + "/file", {}, 20000, cert);
    // stop() ends the listening loop, without which join() would block. The join has to come
    // before the end of the test, since destroying a joinable std::thread terminates the program.
    server.stop();
    serving.join();
    EXPECT_EQ(failure.code(), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(failure.urlError(), UrlError::serverCertificateUntrusted);
}

}  // namespace
}  // namespace tolvex
