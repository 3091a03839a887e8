/*
 * Checks how HTTP turns a response body into text, how an error body and a Retry-After header are
 * read, and when the shared session is replaced. The text tests push a scripted LinesBody through
 * ByteLines into HTTP::text and compare the result with numberedLines. The session tests give HTTP
 * a ManualClock, so idle time passes only through advance(), and they compare the handed-out
 * sessions for identity. The order of the calls matters there, since a hand-out can itself restart
 * the idle time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "Net/HTTP.hpp"
#include "Net/NetworkErrors.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// A body made of the given lines, each ended by CR LF, that then ends or fails partway into one more line.
class LinesBody final : public ByteStream {
public:
    LinesBody(int count, bool failAfter) : count_(count), failAfter_(failAfter) {}

    std::optional<std::string> next() override {
        if (sent_ < count_) return "line " + std::to_string(++sent_) + "\r\n";
        if (failAfter_ && !failed_) {
            failed_ = true;
            return std::string("half a li");
        }
        // Reached only after the partial chunk went out, so the reader already holds an unfinished
        // line when the failure arrives.
        if (failAfter_) throw TransferFailure(CURLE_RECV_ERROR);
        return std::nullopt;
    }

private:
    int count_;
    bool failAfter_;
    bool failed_ = false;
    int sent_ = 0;
};

std::string textOf(int count, bool failAfter) {
    ByteLines lines(std::make_unique<LinesBody>(count, failAfter));
    return HTTP::text(lines);
}

std::string numberedLines(int count) {
    std::string text;
    // The right-hand parentheses make a std::string first. Without them two character pointers
    // would be added, which does not compile.
    for (int line = 1; line <= count; ++line) text += (line > 1 ? "\n" : "") + ("line " + std::to_string(line));
    return text;
}

// 60 lines are cut to 51, while a body of exactly 51 comes back whole.
TEST(HTTPText, ReadsAtMostFiftyOneLines) {
    EXPECT_EQ(textOf(60, false), numberedLines(51));
    EXPECT_EQ(textOf(51, false), numberedLines(51));
    EXPECT_EQ(textOf(3, false), numberedLines(3));
    EXPECT_EQ(textOf(0, false), "");
}

// The exception must not leave HTTP::text, and the unfinished "half a li" must not show up in the
// result.
TEST(HTTPText, EndsQuietlyAtAStreamFailureWithTheCompleteLines) { EXPECT_EQ(textOf(3, true), numberedLines(3)); }

// Only a string counts as the message, either in error.message or as error itself. Any other
// shape, such as the number 42 or a top-level array, gives the body back unchanged.
TEST(HTTPErrorMessage, TakesTheMessageOfAJsonErrorBody) {
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {R"({"error":{"message":"Invalid API key","type":"auth"}})", "Invalid API key"},
        {R"({"error":"model not found"})", "model not found"},
        {R"({"error":{"code":401}})", R"({"error":{"code":401}})"},
        {R"({"error":{"message":42}})", R"({"error":{"message":42}})"},
        {R"({"detail":"nope"})", R"({"detail":"nope"})"},
        {R"([{"error":"in an array"}])", R"([{"error":"in an array"}])"},
        {"Bad Gateway", "Bad Gateway"},
        {"", ""},
    };
    for (const auto& test : cases) EXPECT_EQ(errorMessage(test.body), test.message) << test.body;
}

// Blanks around the number are dropped, but the rest must be a number to its end, so "2s" is
// refused. "inf" and "nan" are refused although common number parsers accept them.
TEST(HTTPResponse, RetryAfterIsAPlainFiniteNumberOfSeconds) {
    const std::pair<std::optional<std::string>, std::optional<double>> cases[] = {
        {"3", 3.0},
        {" 1.5\t", 1.5},
        {"0", 0.0},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"2s", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
    };
    for (const auto& [header, expected] : cases) {
        HttpResponse response{.status = 429};
        // A missing header and a present but empty one are separate cases, so nullopt adds no
        // header at all.
        if (header) response.headers.emplace_back("retry-after", *header);
        EXPECT_EQ(response.retryAfter(), expected) << header.value_or("(none)");
    }
}

TEST(HTTPSessions, TheFirstHandOutMakesTheSessionAndLaterOnesKeepIt) {
    ManualClock clock;
    HTTP http(clock);
    auto first = http.session();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->configuration().requestTimeout, 300s);
    EXPECT_EQ(http.session(), first);
}

// The second check comes 45 s after the first hand-out but only 20 s after the latest, so the
// session stays. Another 25.001 s without use then exceeds the limit.
TEST(HTTPSessions, IdleLongerThanTheLimitReplacesTheSessionAtTheNextHandOut) {
    ManualClock clock;
    HTTP http(clock);
    auto first = http.session();
    clock.advance(25s);
    EXPECT_EQ(http.session(), first) << "25 s exactly keeps the session";
    clock.advance(20s);
    EXPECT_EQ(http.session(), first) << "idle time counts from the last hand-out";
    clock.advance(25s + 1ms);
    auto second = http.session();
    EXPECT_NE(second, first);
    EXPECT_EQ(http.freshSession()->configuration().requestTimeout, 300s);
    clock.advance(26s);
    // If this call merely counted as use after the 26 idle seconds, session() would still return
    // second.
    auto fresh = http.freshSession();
    auto third = http.session();
    EXPECT_NE(third, second) << "asking for a fresh session applied the idle rule";
    EXPECT_NE(fresh, third);
}

// 7 s differs from the 300 s a new HTTP starts with, so a replacement built from the defaults
// would show.
TEST(HTTPSessions, NewSessionsKeepTheSharedConfiguration) {
    ManualClock clock;
    HTTP http(clock);
    auto installed = HttpSession::make({.requestTimeout = 7s});
    http.setSession(installed);
    EXPECT_EQ(http.session(), installed);

    auto fresh = http.freshSession();
    EXPECT_NE(fresh, installed);
    EXPECT_EQ(fresh->configuration().requestTimeout, 7s);
    EXPECT_EQ(http.session(), installed);

    http.renewSession();
    auto renewed = http.session();
    EXPECT_NE(renewed, installed);
    EXPECT_EQ(renewed->configuration().requestTimeout, 7s);

    // 30 s is past the 25 s idle limit, so this covers the configuration after an idle replacement
    // as well.
    clock.advance(30s);
    EXPECT_EQ(http.session()->configuration().requestTimeout, 7s);
}

// The first hand-out starts the idle time. An hour later the installed session would be replaced
// at once if setSession did not restart it.
TEST(HTTPSessions, SettingASessionCountsAsUse) {
    ManualClock clock;
    HTTP http(clock);
    http.session();
    clock.advance(1h);
    auto installed = HttpSession::make();
    http.setSession(installed);
    EXPECT_EQ(http.session(), installed);
}

TEST(HTTPSessions, OnlyATimeoutToAHostElsewhereRenewsTheSession) {
    const TransferFailure timeout(CURLE_OPERATION_TIMEDOUT), refused(CURLE_COULDNT_CONNECT);
    const std::runtime_error other("timed out");
    const struct {
        // A reference keeps the dynamic type, which a copy into std::exception would slice off.
        // The errors above must outlive the table.
        const std::exception& error;
        std::optional<std::string> url;
        bool renews;
    } cases[] = {
        {timeout, "https://api.openai.com/v1/chat/completions", true},
        {timeout, "http://127.0.0.2:8080/health", true},
        {timeout, "http://192.168.1.20:11434/api/chat", true},
        {timeout, "http://127.0.0.1:8080/v1/chat/completions", false},
        {timeout, "http://localhost:8080/", false},
        {timeout, "http://[::1]:8080/", false},
        {timeout, std::nullopt, false},
        {timeout, "not a url", false},
        {refused, "https://api.openai.com/v1/chat/completions", false},
        {other, "https://api.openai.com/v1/chat/completions", false},
    };
    ManualClock clock;
    HTTP http(clock);
    // The session is fetched anew for each case, so an earlier renewal does not count. The clock
    // stands still, so the idle rule cannot cause a change.
    for (const auto& test : cases) {
        auto before = http.session();
        http.timedOut(test.error, test.url);
        EXPECT_EQ(http.session() != before, test.renews) << test.error.what() << " " << test.url.value_or("(none)");
    }
}

}  // namespace
}  // namespace tolvex
