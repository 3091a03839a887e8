#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Cloud/AccountSignIn.hpp"

namespace tolvex {
namespace {

bool isBase64url(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

const std::string code43(43, 'a');

TEST(AccountSignIn, RequestsHaveFreshTokensOfTheirLengths) {
    const auto first = AccountSignIn::makeRequest();
    const auto second = AccountSignIn::makeRequest();
    EXPECT_NE(first.state, second.state);
    EXPECT_NE(first.verifier, second.verifier);
    for (const auto& request : {first, second}) {
        EXPECT_EQ(request.state.size(), 22u);
        EXPECT_EQ(request.verifier.size(), 43u);
        EXPECT_EQ(request.challenge().size(), 43u);
        EXPECT_TRUE(isBase64url(request.state) && isBase64url(request.verifier) && isBase64url(request.challenge()))
            << request.state << " " << request.verifier;
    }
}

TEST(AccountSignIn, ChallengeIsTheS256OfTheVerifier) {
    // RFC 7636, appendix B.
    EXPECT_EQ(AccountSignIn::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(AccountSignIn::base64url(std::string("\xfb\xff", 2)), "-_8");
}

TEST(AccountSignIn, PageAddressHasThePathAndTheQueryInOrder) {
    const AccountSignIn::Request request{"SSSSSSSSSSSSSSSSSSSSSS", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"};
    const std::string query =
        "?app=1&state=SSSSSSSSSSSSSSSSSSSSSS&challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
    EXPECT_EQ(AccountSignIn::pageURL("https://tolvex.app/", request, "de"), "https://tolvex.app/account" + query);
    EXPECT_EQ(AccountSignIn::pageURL("/https://tolvex.app/", request, "en"), "https://tolvex.app/account" + query);
    EXPECT_EQ(AccountSignIn::pageURL("https://tolvex.app", request, "pl"), "https://tolvex.app/pl/account" + query);
    EXPECT_EQ(AccountSignIn::pageURL("https://tolvex.app", request, "PL"), "https://tolvex.app/account" + query);
    EXPECT_EQ(AccountSignIn::pageURL("https://tolvex.app", request, "en", "mac"),
              "https://tolvex.app/account" + query + "&platform=mac");
    EXPECT_EQ(AccountSignIn::pageURL("not a site", request, "en"), std::nullopt);
}

TEST(AccountSignIn, CallbackGivesCodeAndState) {
    const auto callback = AccountSignIn::parse("tolvex://account?code=" + code43 + "&state=st");
    ASSERT_TRUE(callback);
    EXPECT_EQ(callback->code, code43);
    EXPECT_EQ(callback->state, "st");

    const std::string mixed = "Ab0_-" + std::string(38, 'z');
    EXPECT_EQ(AccountSignIn::parse("tolvex://account?state=s&code=" + mixed + "&code=bad"),
              (AccountSignIn::Callback{mixed, "s"}));
}

TEST(AccountSignIn, CallbackRefusesEveryOtherForm) {
    const std::vector<std::string> refused{
        "Tolvex://account?code=" + code43 + "&state=s",
        "https://account?code=" + code43 + "&state=s",
        "tolvex://Account?code=" + code43 + "&state=s",
        "tolvex://account?code=" + std::string(42, 'a') + "&state=s",
        "tolvex://account?code=" + std::string(44, 'a') + "&state=s",
        "tolvex://account?code=" + std::string(42, 'a') + ".&state=s",
        "tolvex://account?code=" + std::string(42, 'a') + "=&state=s",
        "tolvex://account?code=" + code43,
        "tolvex://account?code=" + code43 + "&state=",
        "tolvex://account?code=" + code43 + "&state",
        "tolvex://account",
        "tolvex://account?",
        "tolvex://account?code&code=" + code43 + "&state=s",  // only the first code counts
        "tolvex://account?code=bad&code=" + code43 + "&state=s",
    };
    for (const auto& address : refused) EXPECT_EQ(AccountSignIn::parse(address), std::nullopt) << address;
}

TEST(AccountSignIn, AnsweringMatchesTheStateExactly) {
    const AccountSignIn::Request a{"stateA", "verifierA"};
    const AccountSignIn::Request b{"stateB", "verifierB"};
    using Kind = AccountSignIn::Answering::Kind;
    EXPECT_EQ(AccountSignIn::answering("stateA", {}).kind, Kind::unknown);
    EXPECT_EQ(AccountSignIn::answering("stateB", {a, b}), (AccountSignIn::Answering{Kind::request, b}));
    EXPECT_EQ(AccountSignIn::answering("stateb", {a, b}).kind, Kind::ignore);
    EXPECT_EQ(AccountSignIn::answering("stateC", {a, b}).kind, Kind::ignore);
}

}  // namespace
}  // namespace tolvex
