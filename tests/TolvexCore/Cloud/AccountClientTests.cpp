#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "Cloud/AccountClient.hpp"

namespace tolvex {
namespace {

using namespace std::chrono;

TEST(ReleaseAnswer, ClassifiesStatusAndBody) {
    struct Case {
        std::optional<int> status;
        std::optional<std::string> body;
        ReleaseAnswer answer;
    };
    const Case cases[] = {
        {std::nullopt, std::string("{}"), ReleaseAnswer::unreachable},
        {200, std::string("{}"), ReleaseAnswer::done},
        {204, std::string("{\"ok\":true}"), ReleaseAnswer::done},
        {200, std::nullopt, ReleaseAnswer::done},
        {204, std::string(""), ReleaseAnswer::unreachable},
        {200, std::string(""), ReleaseAnswer::unreachable},
        {200, std::string("[]"), ReleaseAnswer::unreachable},
        {200, std::string("\"done\""), ReleaseAnswer::unreachable},
        {200, std::string("{oops"), ReleaseAnswer::unreachable},
        {404, std::string("{\"error\":\"gone\"}"), ReleaseAnswer::refused},
        {401, std::string("{}"), ReleaseAnswer::refused},
        {404, std::string("not json"), ReleaseAnswer::unreachable},
        {429, std::string("{}"), ReleaseAnswer::unreachable},
        {500, std::string("{}"), ReleaseAnswer::unreachable},
        {302, std::string("{}"), ReleaseAnswer::unreachable},
        {100, std::string("{}"), ReleaseAnswer::unreachable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReleaseAnswers::of(c.status, c.body), c.answer)
            << c.status.value_or(-1) << " " << c.body.value_or("<none>");
    EXPECT_TRUE(ReleaseAnswers::answered(ReleaseAnswer::done));
    EXPECT_TRUE(ReleaseAnswers::answered(ReleaseAnswer::refused));
    EXPECT_FALSE(ReleaseAnswers::answered(ReleaseAnswer::unreachable));
}

TEST(ServiceDates, ReadInternetDateTimesWithAndWithoutFraction) {
    const sys_days day = 2026y / 12 / 16;
    EXPECT_EQ(ServiceDates::date("2026-12-16T02:44:57.123Z"), day + 2h + 44min + 57s + 123ms);
    EXPECT_EQ(ServiceDates::date("2026-12-16T02:44:57Z"), day + 2h + 44min + 57s);
    EXPECT_EQ(ServiceDates::date("2026-12-16T03:44:57+01:00"), day + 2h + 44min + 57s);
    for (const char* text : {"2026-12-16", "2026-12-16T02:44Z", "yesterday", ""})
        EXPECT_EQ(ServiceDates::date(text), std::nullopt) << text;
}

TEST(AccountClient, SendsNothingWithTheKeychainMarkerOrABrokenAddress) {
    // No server listens anywhere here: a request would show up as unreachable, not as these answers.
    EXPECT_EQ(AccountClient::signOut("keychain", std::nullopt, "http://127.0.0.1:9"), ReleaseAnswer::refused);
    EXPECT_EQ(AccountClient::signOut("s", std::nullopt, "not a service"), ReleaseAnswer::refused);
    EXPECT_EQ(AccountClient::grants("keychain", std::nullopt, std::nullopt, "http://127.0.0.1:9"),
              AccountRefresh::unreachable());
    EXPECT_EQ(AccountClient::exchange("c", "v", "d", std::nullopt, std::nullopt, "").kind,
              AccountClient::Exchanged::Kind::unreachable);
}

}  // namespace
}  // namespace tolvex
