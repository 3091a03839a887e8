#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Net/UrlParts.hpp"

namespace tolvex {
namespace {

// A failed comparison of parsed addresses shows their parts, and of a password only that one is written.
TEST(UrlParts, PrintsItsPartsButNotThePassword) {
    const auto parts = UrlParts::parse("https://me:secret@example.com:8443/a?x=1#top");
    ASSERT_TRUE(parts);
    EXPECT_EQ(testing::PrintToString(*parts), R"({scheme: "https", user: "me", password given: true, )"
                                              R"(host: "example.com", port: "8443", path: "/a", query: "x=1", )"
                                              R"(fragment: "top"})");
    EXPECT_EQ(testing::PrintToString(UrlParts::parse("file:///tmp")),
              R"(({scheme: "file", user: none, password given: false, host: "", port: none, path: "/tmp", )"
              R"(query: none, fragment: none}))");
}

TEST(UrlParts, SplitsEveryPartAsWritten) {
    const auto parts = UrlParts::parse("HTTPS://me:secret@Example.COM:8443/a%20b/c?x=1&y#frag/ment");
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->scheme, "HTTPS");
    EXPECT_EQ(parts->user, "me");
    EXPECT_EQ(parts->password, "secret");
    EXPECT_EQ(parts->host, "Example.COM");
    EXPECT_EQ(parts->port, "8443");
    EXPECT_EQ(parts->path, "/a%20b/c");
    EXPECT_EQ(parts->query, "x=1&y");
    EXPECT_EQ(parts->fragment, "frag/ment");
    EXPECT_EQ(parts->text(), "HTTPS://me:secret@Example.COM:8443/a%20b/c?x=1&y#frag/ment");
}

TEST(UrlParts, KeepsAbsentAndEmptyPartsApart) {
    const auto bare = UrlParts::parse("https://tolvex.app");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "");
    EXPECT_FALSE(bare->user || bare->password || bare->port || bare->query || bare->fragment);

    const auto empties = UrlParts::parse("https://@tolvex.app:/pair?#");
    ASSERT_TRUE(empties);
    EXPECT_EQ(empties->user, "");
    EXPECT_EQ(empties->password, std::nullopt);
    EXPECT_EQ(empties->port, std::nullopt);  // an empty port is no port
    EXPECT_EQ(empties->query, "");
    EXPECT_EQ(empties->fragment, "");

    const auto noAuthority = UrlParts::parse("mailto:someone@tolvex.app");
    ASSERT_TRUE(noAuthority);
    EXPECT_EQ(noAuthority->host, std::nullopt);
    EXPECT_EQ(noAuthority->path, "someone@tolvex.app");

    const auto ipv6 = UrlParts::parse("http://[::1]:8080/x");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host, "[::1]");
    EXPECT_EQ(ipv6->port, "8080");
}

TEST(UrlParts, RefusesWhatIsNotAWellFormedAbsoluteURL) {
    for (const char* text :
         {"", "tolvex.app/pair", "/account", "1https://x", "https://tolvex.app/a b", "https://tolvex.app/zażółć",
          "https://tolvex.app/%2", "https://tolvex.app/%zz", "https://tolvex.app:80a/", "https://a@b@tolvex.app/",
          "https://[::1/x", "https://tolvex.app/#a#b", "https://tolvex.app/\"", "https://tolvex.app/[x]"})
        EXPECT_EQ(UrlParts::parse(text), std::nullopt) << text;
}

TEST(UrlParts, QueryItemsDecodeAndEncode) {
    auto parts = UrlParts::parse("tolvex://account?code=a%2Db&flag&state=&x=1+2&code=second");
    ASSERT_TRUE(parts);
    const std::vector<QueryItem> expected{
        {"code", "a-b"}, {"flag", std::nullopt}, {"state", ""}, {"x", "1+2"}, {"code", "second"}};
    EXPECT_EQ(parts->queryItems(), expected);

    parts->setQueryItems({{"app", "1"}, {"text", "a b&c=d/ż"}, {"bare", std::nullopt}});
    EXPECT_EQ(parts->text(), "tolvex://account?app=1&text=a%20b%26c%3Dd%2F%C5%BC&bare");
    EXPECT_EQ(parts->queryItems(),
              (std::vector<QueryItem>{{"app", "1"}, {"text", "a b&c=d/ż"}, {"bare", std::nullopt}}));

    parts->setQueryItems({});
    EXPECT_EQ(parts->query, std::nullopt);
    EXPECT_TRUE(UrlParts::parse("https://x/?")->queryItems().empty());
}

TEST(UrlParts, WebAddressesAreHttpOrHttpsWithAHost) {
    EXPECT_TRUE(UrlParts::isWebAddress("http://127.0.0.1:9/account/app/grants"));
    EXPECT_TRUE(UrlParts::isWebAddress("HTTPS://cloud.tolvex.app/x"));
    for (const char* text : {"ftp://tolvex.app/x", "https:///x", "https:/x", "not a url/x", "/account/app/logout"})
        EXPECT_FALSE(UrlParts::isWebAddress(text)) << text;
}

TEST(JoinedAddress, TrimsTheBaseSlashesOnly) {
    EXPECT_EQ(joinedAddress("https://a.b", "/x"), "https://a.b/x");
    EXPECT_EQ(joinedAddress("https://a.b///", "/x"), "https://a.b/x");
    EXPECT_EQ(joinedAddress("//https://a.b/", "/x/"), "https://a.b/x/");
    EXPECT_EQ(joinedAddress("", "/x"), "/x");
}

TEST(RequestUrl, ReadsTheUrlAsLibcurlSendsIt) {
    const auto numeric = RequestUrl::parse("http://127.1:8080/v1?x=1");
    ASSERT_TRUE(numeric);
    EXPECT_EQ(numeric->scheme, "http");
    EXPECT_EQ(numeric->host, "127.0.0.1");
    EXPECT_EQ(numeric->port, "8080");

    const auto bracketed = RequestUrl::parse("https://[::1]/");
    ASSERT_TRUE(bracketed);
    EXPECT_EQ(bracketed->host, "[::1]");
    EXPECT_EQ(bracketed->port, std::nullopt);  // only a written port

    EXPECT_TRUE(RequestUrl::parse("gopherx://host/"));  // schemes libcurl does not support are read too
    EXPECT_FALSE(RequestUrl::parse("example.com/v1"));
    const auto guessed = RequestUrl::parse("example.com/v1", true);
    ASSERT_TRUE(guessed);
    EXPECT_EQ(guessed->scheme, "http");
    EXPECT_EQ(guessed->host, "example.com");
    EXPECT_FALSE(RequestUrl::parse("http://exa mple.com/", true));
}

}  // namespace
}  // namespace tolvex
