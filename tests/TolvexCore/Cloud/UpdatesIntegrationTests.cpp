#include <gtest/gtest.h>

#include <string>

#include "Cloud/Updates.hpp"
#include "support/FakeCloud.hpp"
#include "support/FreePort.hpp"
#include "support/TestPaths.hpp"

// Fetching the update feed over real HTTP from the stand-in site.
namespace tolvex {
namespace {

class UpdatesFetchTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems()); }

    std::optional<UpdateFeed> fetch() { return Updates::fetch(Updates::feed(cloud.base(), "", false)); }

    test::FakeCloud cloud;
};

TEST_F(UpdatesFetchTest, ReadsTheFeedOfA200Answer) {
    cloud.setFeed(200, R"({"version":"2.0","url":"https://tolvex.app/download/Tolvex-2.0-arm64.pkg",
                          "notes":{"en":"Fixes"},"security":false,"extra":1})");
    const auto feed = fetch();
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->version, "2.0");
    EXPECT_EQ(feed->notesFor("de"), "Fixes");
    const auto sent = cloud.requests("/updates.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].header("Accept"), "application/json");

    EXPECT_TRUE(Updates::fetch(Updates::feed("", cloud.base(), true))) << "the development feed";
    EXPECT_EQ(cloud.requests("/app/updates.json").size(), 1u);
}

TEST_F(UpdatesFetchTest, AnythingElseGivesNoFeed) {
    cloud.setFeed(200, R"({"version":"2.0"})");
    EXPECT_EQ(fetch(), std::nullopt);
    cloud.setFeed(200, "<html>");
    EXPECT_EQ(fetch(), std::nullopt);
    cloud.setFeed(404, R"({"version":"2.0","url":"u"})");
    EXPECT_EQ(fetch(), std::nullopt);
    cloud.setFeed(200, R"({"version":"2.0","url":"u"})");
    cloud.answerNext("/updates.json", 304, R"({"version":"2.0","url":"u"})");
    EXPECT_EQ(fetch(), std::nullopt);
    cloud.cutNext("/updates.json");
    EXPECT_EQ(fetch(), std::nullopt);
    EXPECT_TRUE(fetch());

    const auto before = cloud.requests().size();
    EXPECT_EQ(Updates::fetch("no address"), std::nullopt);
    EXPECT_EQ(cloud.requests().size(), before);
    EXPECT_EQ(Updates::fetch("http://127.0.0.1:" + std::to_string(test::freeLocalPort()) + "/updates.json"),
              std::nullopt);
}

}  // namespace
}  // namespace tolvex
