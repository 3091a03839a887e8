#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {
namespace {

// The holder is process-wide: every test sets what it reads.
class CloudAccessTest : public testing::Test {
protected:
    void SetUp() override { CloudAccess::setMessages({}); }
    void TearDown() override {
        CloudAccess::set("", std::nullopt);
        CloudAccess::setMessages({});
    }
};

TEST(CloudAccessStart, IsEmptyBeforeAnySet) {
    // A fresh process of its own, so that no other test has set the holder yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool empty = CloudAccess::url().empty() && CloudAccess::pass().empty() && !CloudAccess::isReady();
            const bool sentence = CloudAccess::noPassMessage().find("Tolvex cloud") != std::string::npos;
            std::exit(empty && sentence ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(CloudAccessTest, SetTrimsTheServiceSlashesAndAppendsTheModelPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://cloud.tolvex.app", "https://cloud.tolvex.app/model/v1"},
        {"https://cloud.tolvex.app/", "https://cloud.tolvex.app/model/v1"},
        {"https://cloud.tolvex.app//", "https://cloud.tolvex.app/model/v1"},
        {"/https://cloud.tolvex.app/", "https://cloud.tolvex.app/model/v1"},
        {"", "/model/v1"},
        {"///", "/model/v1"},
    };
    for (const auto& [service, url] : cases) {
        CloudAccess::set(service, "pass");
        EXPECT_EQ(CloudAccess::url(), url) << service;
    }
}

TEST_F(CloudAccessTest, ASetWithoutPassKeepsTheNewAddressAndIsNotReady) {
    CloudAccess::set("https://a.example", "secret");
    EXPECT_EQ(CloudAccess::pass(), "secret");
    EXPECT_TRUE(CloudAccess::isReady());

    CloudAccess::set("https://b.example", std::nullopt);
    EXPECT_EQ(CloudAccess::url(), "https://b.example/model/v1");
    EXPECT_EQ(CloudAccess::pass(), "");
    EXPECT_FALSE(CloudAccess::isReady());

    CloudAccess::set("", "only a pass");
    EXPECT_TRUE(CloudAccess::isReady());  // the address is not looked at
}

TEST_F(CloudAccessTest, NoPassMessageComesFromTheTableWhenItHasOne) {
    const auto builtIn = CloudAccess::noPassMessage();
    EXPECT_FALSE(builtIn.empty());
    CloudAccess::setMessages({{"no_pass", "Kein Zugang zur Tolvex-Cloud."}});
    EXPECT_EQ(CloudAccess::noPassMessage(), "Kein Zugang zur Tolvex-Cloud.");
    CloudAccess::setMessages({{"other", "x"}});  // replaces the table whole
    EXPECT_EQ(CloudAccess::noPassMessage(), builtIn);
}

TEST_F(CloudAccessTest, OnlyAddressesUnderTheModelAPIAreCloudModelRequests) {
    CloudAccess::set("https://cloud.tolvex.app", "p");
    EXPECT_TRUE(CloudAccess::isModelAPI("https://cloud.tolvex.app/model/v1/audio/speech"));
    EXPECT_TRUE(CloudAccess::isModelAPI("https://cloud.tolvex.app/model/v1"));
    EXPECT_FALSE(CloudAccess::isModelAPI("https://cloud.tolvex.app/account/app/grants"));
    EXPECT_FALSE(CloudAccess::isModelAPI("http://127.0.0.1:8080/v1/chat/completions"));
}

TEST(ModelFeature, RawValuesRoundTripExactly) {
    const std::pair<ModelFeature, const char*> cases[] = {
        {ModelFeature::interpreter, "interpreter"},
        {ModelFeature::translate, "translate"},
        {ModelFeature::assist, "assist"},
        {ModelFeature::dictation, "dictation"},
        {ModelFeature::interpreterExtra, "interpreter-extra"},
    };
    ASSERT_EQ(ModelFeatures::allCases.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ModelFeatures::allCases[i], cases[i].first);  // in this order
        EXPECT_EQ(rawValue(cases[i].first), cases[i].second);
        EXPECT_EQ(ModelFeatures::fromRawValue(cases[i].second), cases[i].first);
    }
    for (const char* text : {"Interpreter-extra", "interpreter_extra", "interpreter-extra ", ""})
        EXPECT_EQ(ModelFeatures::fromRawValue(text), std::nullopt) << text;
}

TEST(RequestTry, KeepsTheAttemptWithinOneAndItsCount) {
    struct Case {
        int n, of;
        const char* header;
    };
    for (const auto& c : {Case{0, 0, "1/1"}, Case{-3, 1, "1/1"}, Case{5, 3, "3/3"}, Case{2, 3, "2/3"},
                          Case{1, -4, "1/1"}, Case{10, 12, "10/12"}}) {
        const RequestTry attempt(c.n, c.of);
        EXPECT_EQ(attempt.header(), c.header) << c.n << " of " << c.of;
    }
    EXPECT_EQ(RequestTry(2, 3), RequestTry(2, 3));
    EXPECT_NE(RequestTry(2, 3), RequestTry(2, 4));
}

TEST(RequestTags, FollowTheBoundWorkIntoItsChildTasksOnly) {
    EXPECT_EQ(ModelFeatures::current(), std::nullopt);
    EXPECT_EQ(RequestTry::current(), std::nullopt);
    EXPECT_EQ(RequestTry::headerValue(), "1/1");
    {
        ModelFeatures::Scope feature(ModelFeature::dictation);
        RequestTry::Scope attempt(RequestTry(2, 3));
        auto child = Task<HttpHeaders>::spawn([] { return CloudAccess::tags(*ModelFeatures::current()); });
        EXPECT_EQ(child.get(), (HttpHeaders{{"X-Tolvex-Feature", "dictation"}, {"X-Tolvex-Try", "2/3"}}));

        // A thread not spawned from this work sees nothing bound.
        std::optional<ModelFeature> elsewhere = ModelFeature::assist;
        std::thread([&] { elsewhere = ModelFeatures::current(); }).join();
        EXPECT_EQ(elsewhere, std::nullopt);

        {
            RequestTry::Scope retry(RequestTry(3, 3));
            EXPECT_EQ(RequestTry::headerValue(), "3/3");
            EXPECT_EQ(ModelFeatures::current(), ModelFeature::dictation);  // the other tag stays
        }
        EXPECT_EQ(RequestTry::headerValue(), "2/3");
        // A caller that counts its own attempts sends its own.
        EXPECT_EQ(CloudAccess::tags(ModelFeature::interpreterExtra, RequestTry(1, 2)),
                  (HttpHeaders{{"X-Tolvex-Feature", "interpreter-extra"}, {"X-Tolvex-Try", "1/2"}}));
    }
    EXPECT_EQ(ModelFeatures::current(), std::nullopt);
    EXPECT_EQ(RequestTry::headerValue(), "1/1");
}

}  // namespace
}  // namespace tolvex
