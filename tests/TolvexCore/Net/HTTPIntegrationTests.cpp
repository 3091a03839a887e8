/*
 * Runs the HTTP client against small servers inside the test process and checks what was sent,
 * what comes back and which exception ends a failed or cancelled request. The servers replay
 * scripted answers, and gates or delays hold a body back so that a test can act while a transfer
 * is under way. A session reports failures as TransferFailure; HTTP::data turns them into
 * ModelError, while lines already being streamed pass them on as they are. The last tests cover
 * postWithThinkingOff, whose memory of accepted variants is shared by the whole process, so they
 * use different URL paths.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"
#include "Localization/ModelError.hpp"
#include "Net/HTTP.hpp"
#include "Net/HttpSession.hpp"
#include "Net/NetworkErrors.hpp"
#include "Net/ThinkingOff.hpp"
#include "support/ByteStreams.hpp"
#include "support/FreePort.hpp"
#include "support/ProcessWatch.hpp"
#include "support/RawServer.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/TestPaths.hpp"
#include "support/ThreadSwitches.hpp"

// Real transfers through the HTTP layer against servers on the loopback interface.
namespace tolvex {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using test::Chunk;
using test::Gate;
using test::RawServer;
using test::ScriptedHttpServer;

// The timeout limits the time without any byte, not the whole transfer: further down, three
// seconds of steady pieces pass under a limit of two.
HttpRequest get(const std::string& url, std::optional<std::chrono::duration<double>> timeout = std::nullopt) {
    return {.url = url, .timeout = timeout};
}

// Waits for a task that should end soon; false when it is still running after `limit`.
template <class T>
bool endsWithin(const Task<T>& task, std::chrono::seconds limit) {
    // Only waits. The task is neither cancelled nor emptied, so a caller still has to call get()
    // to see its result or exception.
    return test::waitFor([&] { return task.done(); }, limit);
}

// The ModelError that `request` fails with on `http`.
ModelError failureOf(HTTP& http, const HttpRequest& request) {
    // Catches nothing but ModelError, so an exception of another type leaves the helper and fails
    // the calling test.
    try {
        http.data(request, {});
    } catch (const ModelError& error) {
        return error;
    }
    ADD_FAILURE() << request.url << " did not fail with a ModelError";
    // ADD_FAILURE records the failure but does not leave the function, so a value is still due;
    // the empty error lets the caller finish its other cases.
    return ModelError("");
}

std::string unreachable(const std::string& host) {
    return "No route to " + host + ". Check the address and the network connection.";
}

std::string lost(const std::string& host) { return "The connection to " + host + " was lost. Try again."; }

// An error status is an answer, not an exception: 404 and 500 come back from data like 200 does.
// No handler is set for /missing, so its 404 is the server's own.
TEST(HTTPData, ReturnsEveryStatusWithItsBodyAndHeaders) {
    ScriptedHttpServer server;
    server.on("GET", "/ok", ScriptedHttpServer::reply(200, "fine", {{"X-Answer", "42"}}));
    server.on("GET", "/broken", ScriptedHttpServer::reply(500, R"({"error":"boom"})", {}, "application/json"));
    HTTP http;
    const struct {
        const char* path;
        int status;
        const char* body;
    } cases[] = {{"/ok", 200, "fine"}, {"/missing", 404, ""}, {"/broken", 500, R"({"error":"boom"})"}};
    for (const auto& test : cases) {
        const auto reply = http.data(get(server.url(test.path)), {});
        EXPECT_EQ(reply.response.status, test.status) << test.path;
        EXPECT_EQ(reply.body, test.body) << test.path;
    }
    // The server sent X-Answer. HTTP field names do not distinguish case, so the lookup must not
    // either.
    EXPECT_EQ(http.data(get(server.url("/ok")), {}).response.header("x-answer"), "42");
}

TEST(HTTPData, SendsTheMethodHeadersAndBodyAsGiven) {
    ScriptedHttpServer server;
    server.on("POST", "/v1/chat", ScriptedHttpServer::reply(200, "{}"));
    server.on("PUT", "/v1/item", ScriptedHttpServer::reply(204, ""));
    HTTP http;
    // The size matters: libcurl may by itself announce a large body with an Expect header and hold
    // it back until the server agrees.
    const std::string large(5000, 'a');
    http.data({.url = server.url("/v1/chat"),
               .method = "POST",
               .headers = {{"Authorization", "Bearer key"}, {"Content-Type", "application/json"}},
               .body = R"({"text":")" + large + R"("})"},
              {});
    http.data({.url = server.url("/v1/item"), .method = "PUT", .body = "plain"}, {});

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, R"({"text":")" + large + R"("})");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer key");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Expect"), "") << "a large body is sent without waiting for 100 Continue";
    EXPECT_EQ(requests[1].method, "PUT");
    EXPECT_EQ(requests[1].body, "plain");
    // libcurl labels a posted body as a web form unless told otherwise; that label must not go out
    // in the caller's name.
    EXPECT_EQ(requests[1].header("Content-Type"), "") << "no content type the caller did not give";
}

TEST(HTTPData, FollowsRedirectsAndAnswersWithTheFinalResponse) {
    ScriptedHttpServer server;
    // The location is relative, so it has to be resolved against the URL that was asked before it
    // can be followed.
    server.on("GET", "/old", ScriptedHttpServer::reply(302, "", {{"Location", "/new"}}));
    server.on("GET", "/new", ScriptedHttpServer::reply(200, "data: moved\n"));
    HTTP http;
    const auto reply = http.data(get(server.url("/old")), {});
    EXPECT_EQ(reply.response.status, 200);
    EXPECT_EQ(reply.body, "data: moved\n");
    // The headers belong to the last response alone; those of the 302 must not be mixed in.
    EXPECT_EQ(reply.response.header("Location"), std::nullopt);

    // Streaming returns as soon as a head is there, so this path has to recognise the head of the
    // 302 and wait for the next one.
    auto streamed = http.lines(get(server.url("/old")), {});
    EXPECT_EQ(streamed.response.status, 200);
    EXPECT_EQ(test::readAll(streamed.lines), std::vector<std::string>{"data: moved"});
}

// Calls redirectedRequest without a server, which allows https URLs and foreign hosts. An empty
// result means that the redirect is not followed; otherwise it is the complete next request. An
// origin is scheme, host and port together, so port 8443 on the same host, against the default
// 443, is already another origin.
TEST(HTTPRedirects, DecideWhatTheNextHopCarries) {
    const HttpRequest post{
        .url = "https://api.example.com/v1/chat",
        .method = "POST",
        .headers = {{"Authorization", "Bearer k"}, {"x-api-key", "k"}, {"Content-Type", "json"}, {"Accept", "*/*"}},
        .body = "{}"};
    const HttpRequest download{.url = "https://hub.example.com/m.bin",
                               .headers = {{"Authorization", "Bearer k"}, {"Range", "bytes=5-"}}};
    struct Case {
        const char* what;
        // A reference, so the request must live as long as the table. post and download do, and
        // the temporary in the last case does too, because aggregate initialisation extends its
        // life to that of the array. Giving Case a constructor would end that and leave the
        // reference dangling.
        const HttpRequest& request;
        int status;
        std::string location;
        std::optional<HttpRequest> expected;
    };
    // When the POST becomes a GET, headers[2], the content type, goes along with the body it
    // describes. At the same origin the two keys stay; at another origin they go as well and only
    // Accept is left. Range is no credential, so the download takes it to the new host.
    const Case cases[] = {
        {"same origin keeps everything", post, 307, "https://api.example.com/v2/chat",
         HttpRequest{
             .url = "https://api.example.com/v2/chat", .method = "POST", .headers = post.headers, .body = "{}"}},
        {"a body never goes to another origin", post, 307, "https://other.example.com/v1/chat", std::nullopt},
        {"nor does it on 308", post, 308, "https://api.example.com:8443/v1/chat", std::nullopt},
        {"a POST redirected by 302 becomes a GET", post, 302, "https://api.example.com/done",
         HttpRequest{.url = "https://api.example.com/done",
                     .method = "GET",
                     .headers = {post.headers[0], post.headers[1], post.headers[3]}}},
        {"303 to another origin: a GET without credentials", post, 303, "https://other.example.com/done",
         HttpRequest{.url = "https://other.example.com/done", .method = "GET", .headers = {{"Accept", "*/*"}}}},
        {"a download keeps its range but not its key on the CDN", download, 302, "https://cdn.example.net/m.bin",
         HttpRequest{.url = "https://cdn.example.net/m.bin", .headers = {{"Range", "bytes=5-"}}}},
        {"never from https to http", download, 302, "http://hub.example.com/m.bin", std::nullopt},
        {"never to another scheme", download, 302, "ftp://hub.example.com/m.bin", std::nullopt},
        {"http may go to https", HttpRequest{.url = "http://a.example/x"}, 301, "https://a.example/x",
         HttpRequest{.url = "https://a.example/x"}},
    };
    for (const auto& c : cases) {
        const auto next = redirectedRequest(c.request, c.status, c.location);
        // Has to be an ASSERT: the lines below read both optionals, and after the continue only
        // this check guarantees that the expected one holds a value.
        ASSERT_EQ(next.has_value(), c.expected.has_value()) << c.what;
        if (!next) continue;
        EXPECT_EQ(next->url, c.expected->url) << c.what;
        EXPECT_EQ(next->method, c.expected->method) << c.what;
        EXPECT_EQ(next->headers, c.expected->headers) << c.what;
        EXPECT_EQ(next->body, c.expected->body) << c.what;
    }
}

TEST(HTTPRedirects, CredentialsAndBodiesStayWithTheirOrigin) {
    ScriptedHttpServer server;
    // "localhost" and "127.0.0.1" reach the same server but are different origins.
    const std::string elsewhere = "http://localhost:" + std::to_string(server.port());
    server.on("POST", "/keep", ScriptedHttpServer::reply(307, "", {{"Location", "/kept"}}));
    server.on("POST", "/kept", ScriptedHttpServer::reply(200, "kept"));
    server.on("POST", "/move", ScriptedHttpServer::reply(307, "", {{"Location", elsewhere + "/moved"}}));
    server.on("POST", "/moved", ScriptedHttpServer::reply(200, "moved"));
    server.on("GET", "/see", ScriptedHttpServer::reply(302, "", {{"Location", elsewhere + "/seen"}}));
    server.on("GET", "/seen", ScriptedHttpServer::reply(200, "seen"));
    // Two headers that carry a key, one standard and one custom, because both have to be dropped
    // at another origin.
    const HttpHeaders secrets{{"Authorization", "Bearer key"}, {"x-api-key", "key"}};
    HTTP http;

    EXPECT_EQ(http.data({.url = server.url("/keep"), .method = "POST", .headers = secrets, .body = "b"}, {}).body,
              "kept");
    // The 307 asks for the same POST at another origin. That hop is refused, and the caller sees a
    // ModelError, not the 307 as an answer.
    EXPECT_THROW(http.data({.url = server.url("/move"), .method = "POST", .headers = secrets, .body = "b"}, {}),
                 ModelError);
    // This request has no body, so it may go to the other origin, only without the two key
    // headers.
    EXPECT_EQ(http.data({.url = server.url("/see"), .headers = secrets}, {}).body, "seen");

    const auto requests = server.requests();
    // In order: /keep, /kept, /move, /see, /seen. A sixth request would mean that the body had
    // been sent on to /moved.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].path, "/kept");
    EXPECT_EQ(requests[1].body, "b");
    EXPECT_EQ(requests[1].header("x-api-key"), "key");
    EXPECT_EQ(requests[2].path, "/move");  // and nothing went to /moved
    EXPECT_EQ(requests[4].path, "/seen");
    EXPECT_EQ(requests[4].header("Authorization"), "");
    EXPECT_EQ(requests[4].header("x-api-key"), "");
}

TEST(HTTPProxy, OwnServersGoDirectOtherHostsThroughTheUsersProxyUnlessExcepted) {
    RawServer proxy;  // answers at most one request, whatever it asks
    const std::string proxyUrl = "http://" + proxy.host();
    // no_proxy names only direct.invalid, so nothing in the environment keeps the loopback server
    // off the proxy; the client has to do that itself.
    const test::ScopedEnv http("http_proxy", proxyUrl), https("https_proxy", proxyUrl), all("ALL_PROXY", proxyUrl),
        except("no_proxy", "direct.invalid");
    ScriptedHttpServer local;
    local.on("GET", "/here", ScriptedHttpServer::reply(200, "local"));
    HTTP client;
    // The proxy does not serve yet, so a request that went there by mistake would run into the 3 s
    // timeout instead of passing unnoticed.
    for (const auto& url : {local.url("/here"), "http://localhost:" + std::to_string(local.port()) + "/here"})
        EXPECT_EQ(client.data(get(url, 3s), {}).body, "local") << url;
    // The user's own exception goes direct, so the name is looked up, and not found.
    EXPECT_EQ(failureOf(client, get("http://direct.invalid/x", 3s)).text(),
              "Host direct.invalid not found. Check the address.");
    // Serves only now, when the first request meant for the proxy follows. The top-level domain
    // .invalid is reserved and never resolves, so this answer can only have come through the
    // proxy.
    proxy.serve("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy");
    EXPECT_EQ(client.data(get("http://cloud.invalid/x", 3s), {}).body, "via proxy");
}

TEST(HTTPData, ABodyLargerThanTheMemoryLimitFailsClearly) {
    ScriptedHttpServer server;
    server.on("GET", "/sized", ScriptedHttpServer::reply(200, std::string(5000, 'x')));
    server.on("GET", "/chunked",
              ScriptedHttpServer::chunked(200, {{.bytes = std::string(3000, 'x')}, {.bytes = std::string(3000, 'y')}}));
    // Uses a session directly to set a small limit and to see the curl code. /sized has 5000 bytes
    // against 4096. In /chunked the first 3000 bytes fit and only the next 3000 go over, with no
    // total length announced, so the limit must also hold while the bytes arrive.
    const auto session = HttpSession::make({.maxBodyBytes = 4096});
    for (const char* path : {"/sized", "/chunked"}) {
        try {
            session->data(get(server.url(path)), {});
            ADD_FAILURE() << path << " was read whole";
        } catch (const TransferFailure& failure) {
            EXPECT_EQ(failure.code(), CURLE_FILESIZE_EXCEEDED) << path;
        }
    }
    EXPECT_EQ(session->bytes(get(server.url("/sized")), {}).response.status, 200) << "a stream has no such limit";
}

TEST(HTTPData, AnswersAtOnceWhileTheSessionWaitsForAnotherBody) {
    ScriptedHttpServer server;
    auto gate = server.gate();
    server.on("GET", "/held", ScriptedHttpServer::after(gate, ScriptedHttpServer::reply(200, "late")));
    server.on("GET", "/quick", ScriptedHttpServer::reply(200, "quick"));
    HTTP http;
    auto held = Task<std::string>::spawn([&] { return http.data(get(server.url("/held")), {}).body; });
    // Makes sure that /held is under way first; otherwise /quick might run alone and prove
    // nothing.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(http.data(get(server.url("/quick")), {}).body, "quick");
    gate->open();
    EXPECT_EQ(held.get(), "late");
}

TEST(HTTPLines, ReturnsAtTheHeadAndDeliversEachLineAsItArrives) {
    ScriptedHttpServer server;
    auto gate = server.gate();
    // The second chunk waits at the gate, so the first line can only be read if lines are handed
    // out before the body ends. Its tail, data: thr, and the third chunk, ee, then have to join
    // into one line.
    server.on("POST", "/stream",
              ScriptedHttpServer::chunked(
                  200, {{"data: one\r\n\r\n"}, {.bytes = "data: two\n\ndata: thr", .gate = gate}, {"ee\n"}}));
    HTTP http;
    auto streamed = http.lines({.url = server.url("/stream"), .method = "POST", .body = "{}"}, {});
    EXPECT_EQ(streamed.response.status, 200);
    EXPECT_EQ(streamed.response.header("Content-Type"), "text/event-stream");
    EXPECT_EQ(streamed.lines.next(), "data: one") << "the first line is there while the rest is held back";
    gate->open();
    EXPECT_EQ(test::readAll(streamed.lines), (std::vector<std::string>{"data: two", "data: three"}));
}

TEST(HTTPLines, ReadsALargeBodyThatOutrunsItsReader) {
    std::string body;
    // A line has 98 to 102 bytes depending on its number, which makes 4,068,890 bytes in all.
    for (int line = 0; line < 40000; ++line) body += "data: " + std::to_string(line) + std::string(90, '.') + "\n";
    std::vector<Chunk> chunks;
    // Cuts every 64 KiB without regard to line ends, so lines are also split between pieces: 62
    // full pieces and a last one of 5,658 bytes.
    for (std::size_t at = 0; at < body.size(); at += 64 * 1024) chunks.push_back({body.substr(at, 64 * 1024)});
    ScriptedHttpServer server;
    server.on("GET", "/large", ScriptedHttpServer::chunked(200, chunks));
    HTTP http;
    auto streamed = http.lines(get(server.url("/large")), {});
    // The reader falls behind: the transfer holds back what it cannot buffer and goes on when read.
    std::this_thread::sleep_for(300ms);
    const auto lines = test::readAll(streamed.lines);
    // A piece lost or repeated during the pause would change the count, since each one holds
    // hundreds of lines or, at the end, dozens.
    ASSERT_EQ(lines.size(), 40000u);
    EXPECT_EQ(lines.front(), "data: 0" + std::string(90, '.'));
    EXPECT_EQ(lines.back(), "data: 39999" + std::string(90, '.'));
}

TEST(HTTPLines, PassesAFailureWhileReadingOnUnchanged) {
    ScriptedHttpServer server;
    server.on("GET", "/cut",
              ScriptedHttpServer::chunked(200, {{"data: one\n"}, {"data: tw"}}, ScriptedHttpServer::BodyEnd::cut));
    HTTP http;
    auto streamed = http.lines(get(server.url("/cut")), {});
    EXPECT_EQ(streamed.lines.next(), "data: one");
    try {
        // data: tw never got its line end, so the caller gets the failure and not half a line.
        streamed.lines.next();
        ADD_FAILURE() << "the cut stream did not fail";
    } catch (const TransferFailure& failure) {
        EXPECT_EQ(failure.urlError(), UrlError::networkConnectionLost);
    }

    // HTTP::text meets the same failure but keeps it to itself and returns the lines that were
    // complete by then.
    auto again = http.lines(get(server.url("/cut")), {});
    EXPECT_EQ(HTTP::text(again.lines), "data: one");
}

TEST(HTTPLines, TextStopsQuietlyAtALineBeyondTheLimit) {
    ScriptedHttpServer server;
    // The second chunk passes the line limit by 1024 bytes without a line end. text stops there,
    // so the short line in the third chunk is not reached even though it would fit.
    server.on("GET", "/huge",
              ScriptedHttpServer::chunked(
                  500, {{"first\n"}, {std::string(ByteLines::maxLineBytes + 1024, 'x')}, {"\nnever read\n"}}));
    HTTP http;
    auto streamed = http.lines(get(server.url("/huge")), {});
    EXPECT_EQ(streamed.response.status, 500);
    EXPECT_EQ(HTTP::text(streamed.lines), "first");
}

TEST(HTTPSessionLimits, TheFirstByteLimitEndsOnlyAnAnswerThatNeverBegins) {
    ScriptedHttpServer server;
    // The head at once and the body late: the answer has begun, however long its body takes.
    server.on("GET", "/late", ScriptedHttpServer::chunked(200, {Chunk{"a", 1500ms}, Chunk{"b"}}));
    // Nobody opens this gate during the test, so not even the head goes out.
    server.on("GET", "/never", ScriptedHttpServer::after(server.gate(), ScriptedHttpServer::reply(200, "x")));
    HTTP http;
    for (const bool streamed : {false, true}) {
        HttpRequest late = get(server.url("/late"));
        // The body needs at least 1500 ms, more than seven times this limit, so it only gets
        // through if the limit stops counting once the answer has begun.
        late.firstByteTimeout = 200ms;
        if (streamed) {
            auto reply = http.lines(late, {});
            EXPECT_EQ(HTTP::text(reply.lines), "ab");
        } else {
            EXPECT_EQ(http.data(late, {}).body, "ab");
        }

        HttpRequest never = get(server.url("/never"), 10s);  // ends it as a timeout when the limit does not
        never.firstByteTimeout = 200ms;
        try {
            // Asks a session directly, because HTTP would turn the TransferFailure into a
            // ModelError and the urlError could not be checked.
            auto session = http.freshSession();
            if (streamed)
                session->bytes(never, {});
            else
                session->data(never, {});
            ADD_FAILURE() << "an answer that never began did not fail";
        } catch (const TransferFailure& failure) {
            EXPECT_EQ(failure.urlError(), UrlError::noAnswer);
            EXPECT_EQ(
                NetworkErrors::describe(failure, never.url),
                "The provider at 127.0.0.1:" + std::to_string(server.port()) + " did not answer. Try again later.");
        }
    }
}

TEST(HTTPSessionPool, ReusesOneConnectionUntilTheSessionIsReplaced) {
    ScriptedHttpServer server;
    server.on("GET", "/n", ScriptedHttpServer::reply(200, "n"));
    HTTP http;
    // The client's port tells connections apart: the same port on two requests means the same
    // connection. Without an argument the request goes through http and whatever session it
    // currently uses.
    auto portOfNext = [&](HttpSession* session = nullptr) {
        const auto request = get(server.url("/n"));
        session ? session->data(request, {}) : http.data(request, {});
        return server.requests().back().clientPort;
    };
    const int first = portOfNext();
    EXPECT_EQ(portOfNext(), first) << "the second request went over the first one's connection";

    http.renewSession();
    const int renewed = portOfNext();
    EXPECT_NE(renewed, first);

    // A fresh session stands beside the one http uses: it opens and keeps a connection of its own,
    // and the next request through http still goes over the renewed one.
    auto fresh = http.freshSession();
    const int ownConnection = portOfNext(fresh.get());
    EXPECT_NE(ownConnection, renewed);
    EXPECT_EQ(portOfNext(fresh.get()), ownConnection);
    EXPECT_EQ(portOfNext(), renewed);
}

TEST(HTTPSessionPool, AnIdleSessionIsReplacedAndStillFinishesItsStream) {
    ScriptedHttpServer server;
    auto gate = server.gate();
    server.on("GET", "/n", ScriptedHttpServer::reply(200, "n"));
    server.on("GET", "/stream",
              ScriptedHttpServer::chunked(200, {{"data: one\n"}, {.bytes = "data: two\n", .gate = gate}}));
    // A manual clock lets the session grow old without real waiting. The transfers themselves
    // still run in real time.
    ManualClock clock;
    HTTP http(clock);
    auto streamed = http.lines(get(server.url("/stream")), {});
    EXPECT_EQ(streamed.lines.next(), "data: one");
    const int streamPort = server.requests().back().clientPort;

    // After 26 s without a new request the session counts as idle, although one of its streams is
    // still open.
    clock.advance(26s);
    http.data(get(server.url("/n")), {});
    EXPECT_NE(server.requests().back().clientPort, streamPort) << "the idle session was replaced";

    // The rest of the stream still comes through the replaced session, so replacing must not close
    // it; it has to last until the stream ends.
    gate->open();
    EXPECT_EQ(streamed.lines.next(), "data: two");
    EXPECT_EQ(streamed.lines.next(), std::nullopt);
}

// The threads of this process, by id.
std::set<std::string> threads() {
    // The set keeps the ids sorted as text, which set_difference below requires of both its
    // inputs.
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename());
    return ids;
}

TEST(HTTPSessionPool, AnIdleSessionSleepsUntilItsNextRequest) {
    ScriptedHttpServer server;
    server.on("GET", "/n", ScriptedHttpServer::reply(200, "n"));
    // The server starts its worker threads only after it listens: once it has answered, they all run.
    ASSERT_EQ(HttpSession::make()->data(get(server.url("/n")), {}).body, "n");
    // Taken just before the session is made, so that what is new in the second listing was started
    // by the session.
    const auto before = threads();
    const auto session = HttpSession::make();
    std::vector<std::string> started;
    std::ranges::set_difference(threads(), before, std::back_inserter(started));
    ASSERT_EQ(started.size(), 1u) << "the session's worker";
    EXPECT_EQ(session->data(get(server.url("/n")), {}).body, "n");

    // Gives the worker time to finish with the request and fall asleep before the first count.
    std::this_thread::sleep_for(200ms);
    // The number of times the thread has been switched must not change over the next 2.5 s. A
    // worker that merely looked for work once a second would already have added at least two.
    const long idle = test::contextSwitches(started.front());
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(test::contextSwitches(started.front()), idle) << "the worker woke without work";
    // The other half of the rule: a worker without any timer of its own must still wake up for a
    // new request.
    EXPECT_EQ(session->data(get(server.url("/n")), {}).body, "n");
}

TEST(HTTPFailures, BecomeModelErrorsTransientOnlyForALostConnection) {
    ScriptedHttpServer server;
    server.on("GET", "/cut", ScriptedHttpServer::chunked(200, {{"partial"}}, ScriptedHttpServer::BodyEnd::cut));
    // One byte, then silence: curl judges the speed over its last few seconds, so more bytes would only delay
    // the timeout.
    server.on("GET", "/stalled", ScriptedHttpServer::chunked(200, {{"."}, {.gate = server.gate()}}));
    RawServer silentClose;
    // An empty answer: the connection closes before any status line, and that counts as lost just
    // like a body cut in the middle.
    silentClose.serve("");
    const test::RefusingPort refusing;
    const std::string refused = "127.0.0.1:" + std::to_string(refusing.port());
    const std::string local = "127.0.0.1:" + std::to_string(server.port());
    const struct {
        std::string url;
        std::string text;
        bool transient;
    } cases[] = {
        {"http://" + refused + "/", unreachable(refused), false},
        {server.url("/cut"), lost(local), true},
        {silentClose.url(), lost(silentClose.host()), true},
        {server.url("/stalled"), local + " did not respond in time.", false},
    };
    HTTP http;
    for (const auto& test : cases) {
        // The limit of one second is the same for all cases, but only /stalled is expected to
        // reach it; the others fail by themselves.
        const auto error = failureOf(http, get(test.url, 1s));
        EXPECT_EQ(error.key(), std::nullopt) << test.url;
        EXPECT_EQ(error.text(), test.text) << test.url;
        EXPECT_EQ(error.transient(), test.transient) << test.url;
    }
}

TEST(HTTPFailures, ATimeoutRenewsTheSessionOnlyForAHostElsewhere) {
    RawServer here;                    // never answers
    RawServer elsewhere("127.0.0.2");  // neither, and its address is not one of the local names
    HTTP http;
    auto before = http.session();
    EXPECT_EQ(failureOf(http, get(here.url(), 1s)).text(), here.host() + " did not respond in time.");
    // A timeout of a host that counts as local leaves the session in place, so its open
    // connections remain usable; the second host below differs only in its address.
    EXPECT_EQ(http.session(), before);
    EXPECT_EQ(failureOf(http, get(elsewhere.url(), 1s)).text(), elsewhere.host() + " did not respond in time.");
    EXPECT_NE(http.session(), before);
}

TEST(HTTPFailures, OnlyATimeWithoutAnyByteIsInactivity) {
    ScriptedHttpServer server;
    // A byte every two seconds against a limit of four: slow, but never silent for four seconds.
    server.on("GET", "/trickle",
              ScriptedHttpServer::chunked(
                  200, {{.bytes = "a", .delay = 2s}, {.bytes = "b", .delay = 2s}, {.bytes = "c", .delay = 2s}}));
    // The stalled answer waits at a gate that opens only when the server stops, so the test never waits it out.
    server.on("GET", "/stalls",
              ScriptedHttpServer::chunked(200, {{.bytes = "a"}, {.bytes = "b", .gate = server.gate()}}));
    HTTP http;
    // Six seconds in all against a limit of four, but with no gap longer than two.
    EXPECT_EQ(http.data(get(server.url("/trickle"), 4s), {}).body, "abc");
    EXPECT_EQ(failureOf(http, get(server.url("/stalls"), 2s)).text(),
              "127.0.0.1:" + std::to_string(server.port()) + " did not respond in time.");
}

TEST(HTTPFailures, ALongTransferThatKeepsMovingIsNotCut) {
    std::vector<Chunk> chunks;
    std::string expected;
    for (int piece = 0; piece < 30; ++piece) {
        // With 100 ms between pieces, each one-second sample sees about ten of them, so the speed
        // never drops to zero.
        chunks.push_back({.bytes = "piece " + std::to_string(piece) + "\n", .delay = 100ms});
        expected += chunks.back().bytes;
    }
    ScriptedHttpServer server;
    server.on("GET", "/slow",
              ScriptedHttpServer::chunked(200, chunks, ScriptedHttpServer::BodyEnd::complete, {},
                                          "application/octet-stream"));
    HTTP http;
    // Three seconds in all against a limit of two: only two seconds without a byte would time it out. (curl
    // samples the speed once a second, so a limit of one second could fire between two samples.)
    EXPECT_EQ(http.data(get(server.url("/slow"), 2s), {}).body, expected);
}

// A listener on 127.0.0.1 whose queue of connections nobody accepts is full: the kernel drops every further
// connection request, so a client's connect waits for an answer that never comes.
class FullListener {
public:
    FullListener() {
        // The zeroed port asks the kernel for any free one. getsockname writes the chosen port
        // back into address, and both port_ and the connect below rely on that, so bind, listen
        // and getsockname must run in this order before them.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads this as the size of the buffer, so it has to be set before the call.
        socklen_t length = sizeof address;
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 0) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no listener");
        port_ = ntohs(address.sin_port);
        // A queue of no length still holds one connection: this one fills it.
        filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Succeeds without an accept, because the kernel completes the handshake by itself. The
        // connection then stays in the queue and keeps it full.
        if (connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("no first connection");
    }
    ~FullListener() {
        close(filler_);
        close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    // Must stay open while a client tries to connect: closing it would turn the silence into a
    // refusal, which fails at once and tests something else.
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

TEST(HTTPFailures, AConnectionThatCannotBeMadeEndsAtItsOwnLimitNotTheInactivityLimit) {
    FullListener listener;
    const auto session = HttpSession::make();
    // The two limits lie far apart, 500 ms for connecting and 60 s for silence, so an end within
    // ten seconds can only come from the first.
    auto request = Task<void>::spawn([&](std::stop_token stop) {
        session->data({.url = listener.url(), .timeout = 60s, .connectTimeout = 500ms}, stop);
    });
    ASSERT_TRUE(endsWithin(request, 10s)) << "still connecting";
    try {
        request.get();
        ADD_FAILURE() << "connected";
    } catch (const TransferFailure& failure) {
        EXPECT_EQ(failure.urlError(), UrlError::timedOut);
    }
}

TEST(HTTPCancellation, AbortsARequestWaitingForItsAnswer) {
    ScriptedHttpServer server;
    server.on("GET", "/held", ScriptedHttpServer::after(server.gate(), ScriptedHttpServer::reply(200, "late")));
    server.on("GET", "/n", ScriptedHttpServer::reply(200, "n"));
    HTTP http;
    auto request = Task<void>::spawn([&](std::stop_token stop) { http.data(get(server.url("/held")), stop); });
    // Cancels only once the server has the request, so the stop meets a transfer under way and not
    // one that has yet to begin.
    ASSERT_TRUE(server.waitForRequests(1));
    request.cancel();
    ASSERT_TRUE(endsWithin(request, 10s)) << "the transfer was not aborted";
    // get() throws what the task threw. A cancellation keeps its own type and does not become a
    // ModelError, so callers can tell it from a failure.
    EXPECT_THROW(request.get(), CancellationError);
    EXPECT_EQ(http.data(get(server.url("/n")), {}).body, "n") << "the session works on";
}

// lines returns when the head is in. Here no head comes, so the stop has to end the call itself
// and not a later read.
TEST(HTTPCancellation, AbortsAStreamWaitingForItsHead) {
    ScriptedHttpServer server;
    server.on("GET", "/held", ScriptedHttpServer::after(server.gate(), ScriptedHttpServer::reply(200, "late")));
    HTTP http;
    auto request = Task<void>::spawn([&](std::stop_token stop) { http.lines(get(server.url("/held")), stop); });
    ASSERT_TRUE(server.waitForRequests(1));
    request.cancel();
    ASSERT_TRUE(endsWithin(request, 10s)) << "the transfer was not aborted";
    EXPECT_THROW(request.get(), CancellationError);
}

TEST(HTTPCancellation, AbortsAStreamWaitingForItsNextBytes) {
    ScriptedHttpServer server;
    server.on("GET", "/stream", ScriptedHttpServer::chunked(200, {{"data: one\n"}, {.gate = server.gate()}}));
    HTTP http;
    // Tells the main thread that the first line has been read. The reader's second next() then
    // waits for bytes that the gate holds back, and that is where the stop should reach it.
    Promise<void> firstLine;
    auto reader = Task<void>::spawn([&](std::stop_token stop) {
        auto streamed = http.lines(get(server.url("/stream")), stop);
        if (streamed.lines.next() == "data: one") firstLine.resolve();
        streamed.lines.next();
    });
    firstLine.wait({});
    reader.cancel();
    ASSERT_TRUE(endsWithin(reader, 10s)) << "the transfer was not aborted";
    EXPECT_THROW(reader.get(), CancellationError);
}

TEST(HTTPCancellation, AStopRequestedBeforehandSendsNothing) {
    ScriptedHttpServer server;
    HTTP http;
    // The stop is requested before either call, so both must look at the token before they send
    // anything. A request to /n would show up in the server's list even without a handler.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(http.data(get(server.url("/n")), stop.get_token()), CancellationError);
    EXPECT_THROW(http.lines(get(server.url("/n")), stop.get_token()), CancellationError);
    EXPECT_TRUE(server.requests().empty());
}

// A chat endpoint that answers 400 to the reasoning efforts it does not know.
ScriptedHttpServer::Handler knowsEfforts(std::vector<std::string> known) {
    return [known](const httplib::Request& request, httplib::Response& response) {
        const auto body = json::parse(request.body);
        const auto effort = body.value("reasoning_effort", std::string());
        if (!effort.empty() && std::ranges::find(known, effort) == known.end()) {
            response.status = 400;
            response.set_content(R"({"error":{"message":"unknown reasoning_effort )" + effort + R"("}})",
                                 "application/json");
            return;
        }
        response.status = 200;
        response.set_content("data: {\"ok\":true}\n\ndata: [DONE]\n\n", "text/event-stream");
    };
}

// The variants in the order they are tried; their positions 0, 1 and 2 are what the cache reports
// below. The last one adds nothing, so it works even where no effort is known.
const std::vector<SendableJSON> efforts = {
    {{"reasoning_effort", "none"}}, {{"reasoning_effort", "minimal"}}, json::object()};

// (none) stands for a request without the member, which keeps it apart from the effort that is
// itself called none.
std::vector<std::string> sentEfforts(const ScriptedHttpServer& server) {
    std::vector<std::string> sent;
    for (const auto& request : server.requests())
        sent.push_back(json::parse(request.body).value("reasoning_effort", std::string("(none)")));
    return sent;
}

TEST(PostWithThinkingOff, SendsTheFirstVariantAndRemembersItsAcceptance) {
    ScriptedHttpServer server;
    server.on("POST", "/first/chat/completions", knowsEfforts({"none", "minimal"}));
    HTTP http;
    const auto url = server.url("/first/chat/completions");
    const json body = {{"model", "m1"}, {"stream", true}, {"reasoning_effort", "high"}};
    auto reply = postWithThinkingOff(http, url, {{"Authorization", "Bearer k"}, {"Content-Type", "application/json"}},
                                     body, efforts, {});
    EXPECT_EQ(reply.response.status, 200);
    EXPECT_EQ(reply.lines.next(), R"(data: {"ok":true})");
    // The key is the URL, a bar and the model name; the value is the position of the accepted
    // variant, here 0 for none.
    EXPECT_EQ(ThinkingCache::shared().accepted(url + "|m1"), 0u);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer k");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // Compares parsed JSON, so the order of the members in the sent text does not matter.
    EXPECT_EQ(json::parse(requests[0].body), (json{{"model", "m1"}, {"stream", true}, {"reasoning_effort", "none"}}))
        << "the variant's member replaces the body's";
}

TEST(PostWithThinkingOff, MovesOnAfterA400AndStartsThereNextTime) {
    ScriptedHttpServer server;
    server.on("POST", "/second/chat/completions", knowsEfforts({"minimal"}));
    HTTP http;
    const auto url = server.url("/second/chat/completions");
    EXPECT_EQ(postWithThinkingOff(http, url, {}, {{"model", "m2"}}, efforts, {}).response.status, 200);
    // none gets a 400, minimal a 200, so position 1 is remembered. The second call begins there
    // and needs a single request.
    EXPECT_EQ(sentEfforts(server), (std::vector<std::string>{"none", "minimal"}));
    EXPECT_EQ(ThinkingCache::shared().accepted(url + "|m2"), 1u);

    EXPECT_EQ(postWithThinkingOff(http, url, {}, {{"model", "m2"}}, efforts, {}).response.status, 200);
    EXPECT_EQ(sentEfforts(server), (std::vector<std::string>{"none", "minimal", "minimal"}));

    // Another model at the same endpoint starts from the beginning.
    postWithThinkingOff(http, url, {}, {{"model", "m3"}}, efforts, {});
    // Three requests so far, then none and minimal for m3. Had m3 taken over the position
    // remembered for m2, there would be four.
    EXPECT_EQ(sentEfforts(server).size(), 5u);
}

TEST(PostWithThinkingOff, ReturnsTheLast400WhenNoVariantIsAccepted) {
    ScriptedHttpServer server;
    server.on("POST", "/none/chat/completions", [](const httplib::Request&, httplib::Response& response) {
        response.status = 400;
        response.set_content(R"({"error":{"message":"bad request"}})", "application/json");
    });
    HTTP http;
    const auto url = server.url("/none/chat/completions");
    auto reply = postWithThinkingOff(http, url, {}, {{"model", "m"}}, efforts, {});
    EXPECT_EQ(reply.response.status, 400);
    // The body of the last 400 is still unread when the reply is returned, so the caller can take
    // the provider's message from it.
    EXPECT_EQ(errorMessage(HTTP::text(reply.lines)), "bad request");
    EXPECT_EQ(sentEfforts(server), (std::vector<std::string>{"none", "minimal", "(none)"}));
    // A refusal of all variants is not remembered, so there is no position from which a later call
    // would start.
    EXPECT_EQ(ThinkingCache::shared().accepted(url + "|m"), std::nullopt);
}

TEST(PostWithThinkingOff, ReturnsOtherErrorStatusesAtOnceAndRemembersNothing) {
    for (int status : {401, 429, 500}) {
        ScriptedHttpServer server;
        const std::string path = "/status" + std::to_string(status) + "/chat/completions";
        server.on("POST", path, ScriptedHttpServer::reply(status, R"({"error":"no"})", {}, "application/json"));
        HTTP http;
        const auto url = server.url(path);
        EXPECT_EQ(postWithThinkingOff(http, url, {}, {{"model", "m"}}, efforts, {}).response.status, status);
        EXPECT_EQ(postWithThinkingOff(http, url, {}, {{"model", "m"}}, efforts, {}).response.status, status);
        // One request for each of the two calls: only a 400 leads on to the next variant, as these
        // statuses say nothing about the effort.
        EXPECT_EQ(sentEfforts(server), (std::vector<std::string>{"none", "none"})) << status;
        EXPECT_EQ(ThinkingCache::shared().accepted(url + "|m"), std::nullopt);
    }
}

TEST(PostWithThinkingOff, StartsAtTheLastVariantWhenTheRememberedOneIsBeyondAShorterList) {
    ScriptedHttpServer server;
    server.on("POST", "/short/chat/completions", knowsEfforts({}));
    HTTP http;
    const auto url = server.url("/short/chat/completions");
    // With no effort known, none and minimal are refused and the empty variant at position 2 is
    // accepted.
    postWithThinkingOff(http, url, {}, {{"model", "m"}}, efforts, {});
    EXPECT_EQ(ThinkingCache::shared().accepted(url + "|m"), 2u);

    // Position 2 does not exist in this list of two, so the call starts at position 1, sends no
    // effort and remembers 1. Starting again at 0 would have sent low.
    const std::vector<SendableJSON> shorter = {{{"reasoning_effort", "low"}}, json::object()};
    EXPECT_EQ(postWithThinkingOff(http, url, {}, {{"model", "m"}}, shorter, {}).response.status, 200);
    EXPECT_EQ(sentEfforts(server), (std::vector<std::string>{"none", "minimal", "(none)", "(none)"}));
    EXPECT_EQ(ThinkingCache::shared().accepted(url + "|m"), 1u);
}

TEST(PostWithThinkingOff, FailsWithoutTryingFurtherOrRemembering) {
    HTTP http;
    const test::RefusingPort refusing;
    const auto url = refusing.url("/chat/completions");
    // A refused connection is no 400: the exception ends the call at the first variant instead of
    // trying the others against the same port.
    EXPECT_THROW(postWithThinkingOff(http, url, {}, {{"model", "m"}}, efforts, {}), ModelError);
    EXPECT_EQ(ThinkingCache::shared().accepted(url + "|m"), std::nullopt);

    ScriptedHttpServer server;
    // The byte \xff is not valid UTF-8, and nlohmann::json throws type_error when it writes such a
    // string. The body is encoded before anything is sent, so the server sees no request, and the
    // exception reaches the caller with its own type.
    const json unencodable = {{"model", "m"}, {"text", "\xff"}};
    EXPECT_THROW(postWithThinkingOff(http, server.url("/bad/chat/completions"), {}, unencodable, efforts, {}),
                 json::type_error);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tolvex
