#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "Cloud/PendingReleases.hpp"
#include "Settings/MemorySecrets.hpp"
#include "support/FakeCloud.hpp"
#include "support/TestPaths.hpp"

// The sign-out outbox sending its entries to the stand-in account service.
namespace tolvex {
namespace {

TEST(PendingReleasesSending, AnsweredEntriesGoAndAnUnreachableServiceKeepsThem) {
    test::FakeCloud cloud;
    const auto now = std::chrono::system_clock::now();
    PendingReleases outbox(std::make_shared<MemorySecrets>(), std::nullopt);
    const auto live = cloud.addSession("ada@example.com");
    outbox.add({PendingRelease::Kind::session, live, cloud.base(), now});
    outbox.add({PendingRelease::Kind::session, "forgotten", cloud.base(), now});
    outbox.add({PendingRelease::Kind::session, "later", cloud.base(), now});

    cloud.cutNext("/account/app/logout");
    outbox.retry(cloud.base(), now, [](const ReleaseRequest& request) { return request.send(); });
    EXPECT_EQ(outbox.all().size(), 3u);
    EXPECT_EQ(cloud.requests("/account/app/logout").size(), 1u);
    EXPECT_TRUE(cloud.isActive(live));

    outbox.retry(cloud.base(), now, [](const ReleaseRequest& request) { return request.send(); });
    EXPECT_TRUE(outbox.all().empty()) << "done for the live session, refused for the unknown ones";
    EXPECT_FALSE(cloud.isActive(live));
    const auto sent = cloud.requests("/account/app/logout");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + live);
    EXPECT_EQ(sent[1].body, "{}") << "no device from the outbox";
    EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems());
}

}  // namespace
}  // namespace tolvex
