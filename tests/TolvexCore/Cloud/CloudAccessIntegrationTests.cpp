#include <gtest/gtest.h>

#include <string>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Task.hpp"
#include "Net/HTTP.hpp"
#include "support/FakeCloud.hpp"
#include "support/TestPaths.hpp"

// The request tags reach the stand-in cloud model API from work spawned below the place that bound them.
namespace tolvex {
namespace {

// A cloud model request as the cloud clients make it: the pass and the tags of the work it runs in.
int speak(const std::string& path) {
    HttpRequest request{.url = CloudAccess::url() + path, .method = "POST", .body = "{}"};
    request.headers = CloudAccess::tags(ModelFeatures::current().value_or(ModelFeature::assist));
    request.headers.emplace_back("Authorization", "Bearer " + CloudAccess::pass());
    request.headers.emplace_back("Content-Type", "application/json");
    return HTTP::shared().data(request, {}).response.status;
}

TEST(CloudAccessTags, TravelFromTheBindingIntoChildWork) {
    test::FakeCloud cloud;
    cloud.onModel("POST", "/audio/speech", test::ScriptedHttpServer::reply(200, "", {}, "audio/pcm"));
    CloudAccess::set(cloud.base() + "/", cloud.addSession("ada@example.com"));

    EXPECT_EQ(speak("/audio/speech"), 200);
    {
        ModelFeatures::Scope feature(ModelFeature::interpreterExtra);
        RequestTry::Scope attempt(RequestTry(2, 3));
        auto child = Task<int>::spawn([] {
            return Task<int>::spawn([] { return speak("/audio/speech"); }).get();  // two levels down
        });
        EXPECT_EQ(child.get(), 200);
    }
    const auto sent = cloud.requests("/model/v1/audio/speech");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("X-Tolvex-Feature"), "assist");
    EXPECT_EQ(sent[0].header("X-Tolvex-Try"), "1/1");
    EXPECT_EQ(sent[1].header("X-Tolvex-Feature"), "interpreter-extra");
    EXPECT_EQ(sent[1].header("X-Tolvex-Try"), "2/3");
    EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems());

    CloudAccess::set(cloud.base(), "not-a-session");
    EXPECT_EQ(speak("/audio/speech"), 401);
    CloudAccess::set("", std::nullopt);
}

}  // namespace
}  // namespace tolvex
