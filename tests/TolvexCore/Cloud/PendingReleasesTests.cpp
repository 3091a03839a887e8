#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Cloud/PendingReleases.hpp"
#include "Cloud/ServiceRequests.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"
#include "Settings/MemorySecrets.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using namespace std::chrono;
using json = nlohmann::json;

constexpr const char* here = "https://cloud.tolvex.app";
const system_clock::time_point start = sys_days(2026y / 3 / 1) + 9h;

PendingRelease release(const std::string& secret, system_clock::time_point since = start,
                       const std::string& service = here) {
    return {PendingRelease::Kind::session, secret, service, since};
}

std::vector<std::string> secretsOf(const std::vector<PendingRelease>& list) {
    std::vector<std::string> secrets;
    for (const auto& entry : list) secrets.push_back(entry.secret);
    return secrets;
}

// A sender that answers from a script, in order, and notes what it was asked.
struct ScriptedSender {
    std::vector<ReleaseAnswer> answers;
    std::vector<ReleaseRequest> asked;

    PendingReleases::Sender sender() {
        return [this](const ReleaseRequest& request) {
            asked.push_back(request);
            return answers.at(asked.size() - 1);
        };
    }
};

// The keychain store whose next reads fail while writes still go through, as when one of its items cannot be
// read for a moment.
class FailingReads final : public SecretStorage {
public:
    explicit FailingReads(std::shared_ptr<MemorySecrets> store) : store_(std::move(store)) {}

    int failingReads = 0;

    std::optional<Secrets> all() override {
        if (failingReads == 0) return store_->all();
        --failingReads;
        return std::nullopt;
    }
    bool set(const std::string& value, const std::string& name) override { return store_->set(value, name); }
    bool remove(const std::string& name) override { return store_->remove(name); }
    bool removeAll() override { return store_->removeAll(); }
    SecretLookup lookup(const std::string& name) override { return store_->lookup(name); }

private:
    std::shared_ptr<MemorySecrets> store_;
};

class PendingReleasesTest : public testing::Test {
protected:
    void writeFile(const std::vector<PendingRelease>& list) {
        std::ofstream(file) << *PendingReleaseFormat::encode(list);
    }

    test::TempDir folder;
    std::filesystem::path file = folder / "pending-release.json";
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    PendingReleases outbox{secrets, file};
};

TEST(PendingReleaseFormat, WritesKeysInOrderWithWholeSecondsAndReadsStrictly) {
    const auto text = PendingReleaseFormat::encode({release("s1", start + 500ms)});
    EXPECT_EQ(text, R"([{"kind":"session","secret":"s1","service":"https://cloud.tolvex.app",)"
                    R"("since":"2026-03-01T09:00:00Z"}])");
    EXPECT_EQ(PendingReleaseFormat::decode(*text), (std::vector<PendingRelease>{release("s1")}));
    EXPECT_EQ(PendingReleaseFormat::decode(R"( [ {"since":"2026-03-01T09:00:00Z", "service":"x", "secret":"s",
                                                  "kind":"session", "extra":1} ] )"),
              (std::vector<PendingRelease>{release("s", start, "x")}));
    for (const char* bad : {R"([{"kind":"token","secret":"s","service":"x","since":"2026-03-01T09:00:00Z"}])",
                            R"([{"kind":"session","service":"x","since":"2026-03-01T09:00:00Z"}])",
                            R"([{"kind":"session","secret":"s","service":"x","since":"2026-03-01T09:00:00.5Z"}])",
                            R"({"kind":"session"})", "nonsense"})
        EXPECT_EQ(PendingReleaseFormat::decode(bad), std::nullopt) << bad;
}

TEST_F(PendingReleasesTest, AddReplacesTheSameSecretAtTheEnd) {
    outbox.add(release("A"));
    outbox.add(release("B"));
    outbox.add(release("A", start + 1h, "https://other.example"));
    const auto all = outbox.all();
    EXPECT_EQ(secretsOf(all), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(all.back(), release("A", start + 1h, "https://other.example"));
    EXPECT_EQ(PendingReleaseFormat::decode(secrets->stored().at("pending")), all);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PendingReleasesTest, MergesTheOlderFileAfterTheKeychainList) {
    secrets->set(*PendingReleaseFormat::encode({release("A"), release("B")}), "pending");
    writeFile({release("B"), release("C")});
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"A", "B", "C"}));

    outbox.add(release("D"));  // the first keychain write takes the file's entries and deletes it
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(PendingReleasesTest, AKeychainListThatDoesNotDecodeIsEmptyButTheFileStillCounts) {
    secrets->set("[{\"kind\":\"session\"}]", "pending");
    writeFile({release("C")});
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"C"}));
    std::ofstream(file) << "garbage";
    EXPECT_TRUE(outbox.all().empty());
}

TEST_F(PendingReleasesTest, RemoveAllDeletesKeychainItemAndFile) {
    outbox.add(release("A"));
    writeFile({release("C")});
    EXPECT_TRUE(outbox.removeAll());
    EXPECT_FALSE(secrets->stored().contains("pending"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(outbox.all().empty());
}

TEST_F(PendingReleasesTest, RemoveAllThatCannotDeleteTheItemSaysSoAndKeepsItsList) {
    outbox.add(release("A"));
    secrets->setLocked(true);
    EXPECT_FALSE(outbox.removeAll());
    secrets->setLocked(false);
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"A"}));
}

TEST_F(PendingReleasesTest, ARefusedWriteKeepsTheOlderListAndWritesNoFile) {
    outbox.add(release("A"));
    secrets->setRefuse(true);
    outbox.add(release("B"));
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"A"}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PendingReleasesTest, AFailedReadNeverDropsTheStoredList) {
    struct Case {
        const char* name;
        std::function<void(bool)> failReads;
    };
    auto failing = std::make_shared<FailingReads>(secrets);
    PendingReleases outboxOverFailingReads{failing, file};
    const Case cases[] = {
        {"a locked keychain", [&](bool fail) { secrets->setLocked(fail); }},
        {"a read that fails while writes work", [&](bool fail) { failing->failingReads = fail ? 1 : 0; }},
    };
    for (const auto& [name, failReads] : cases) {
        SCOPED_TRACE(name);
        auto& queue = std::string_view(name).starts_with("a locked") ? outbox : outboxOverFailingReads;
        queue.removeAll();
        queue.add(release("A"));
        queue.add(release("B"));
        failReads(true);
        queue.add(release("C"));
        failReads(false);
        EXPECT_EQ(PendingReleaseFormat::decode(secrets->stored().at("pending")),
                  (std::vector<PendingRelease>{release("A"), release("B")}));
        EXPECT_EQ(secretsOf(queue.all()), (std::vector<std::string>{"A", "B", "C"}));

        queue.add(release("D"));  // the next list read whole takes the held entry along
        EXPECT_EQ(secretsOf(*PendingReleaseFormat::decode(secrets->stored().at("pending"))),
                  (std::vector<std::string>{"A", "B", "C", "D"}));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST_F(PendingReleasesTest, ARemovalThatCannotReadTheListKeepsTheOthers) {
    auto failing = std::make_shared<FailingReads>(secrets);
    PendingReleases queue{failing, file};
    queue.add(release("A"));
    queue.add(release("B"));
    ScriptedSender sender{{ReleaseAnswer::done, ReleaseAnswer::unreachable}, {}};
    queue.retry(here, start, [&](const ReleaseRequest& request) {
        failing->failingReads = 1;  // the removal after this answer cannot read the list
        return sender.sender()(request);
    });
    EXPECT_EQ(sender.asked.size(), 2u);
    failing->failingReads = 0;  // B was unreachable: no removal read the list after it
    EXPECT_EQ(secretsOf(queue.all()), (std::vector<std::string>{"A", "B"})) << "A is sent again by a later pass";
}

TEST_F(PendingReleasesTest, WithoutSecretStorageOnlyTheFileIsSeen) {
    PendingReleases bare(nullptr, file);
    bare.add(release("A"));
    EXPECT_TRUE(bare.all().empty());
    writeFile({release("C")});
    bare.add(release("A"));
    EXPECT_EQ(secretsOf(bare.all()), (std::vector<std::string>{"C"}));
    EXPECT_EQ(secretsOf(PendingReleases(nullptr, std::nullopt).all()), std::vector<std::string>{});
}

TEST_F(PendingReleasesTest, RetryAgesEntriesOfItsServiceOnly) {
    const auto now = start + PendingReleases::keep;
    outbox.add(release("exactly", start));
    outbox.add(release("older", start - 1s));
    outbox.add(release("foreign", start - days(400), "https://other.example"));
    ScriptedSender sender{{ReleaseAnswer::done}, {}};
    outbox.retry(here, now, sender.sender());
    ASSERT_EQ(sender.asked.size(), 1u);
    EXPECT_EQ(sender.asked[0], (ReleaseRequest{ReleaseRequest::Kind::session, "exactly", here}));
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"foreign"}));
}

TEST_F(PendingReleasesTest, UnreachableEndsThePassAndKeepsTheRest) {
    for (const char* secret : {"1", "2", "3"}) outbox.add(release(secret));
    ScriptedSender sender{{ReleaseAnswer::unreachable}, {}};
    outbox.retry(here, start, sender.sender());
    EXPECT_EQ(sender.asked.size(), 1u);
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"1", "2", "3"}));

    ScriptedSender next{{ReleaseAnswer::done, ReleaseAnswer::refused, ReleaseAnswer::unreachable}, {}};
    outbox.retry(here, start, next.sender());
    EXPECT_EQ(next.asked.size(), 3u);
    EXPECT_EQ(secretsOf(outbox.all()), (std::vector<std::string>{"3"}));
}

TEST_F(PendingReleasesTest, APassRemovesOnlyWhatItSentWhileTheListChanges) {
    outbox.add(release("A"));
    outbox.add(release("B"));
    PendingReleases::Sender sender = [&](const ReleaseRequest& request) {
        if (request.secret == "A") {
            outbox.add(release("A", start + 1h));  // queued again meanwhile: the newer entry survives
            outbox.add(release("C"));
        }
        return ReleaseAnswer::done;
    };
    outbox.retry(here, start + 2h, sender);
    EXPECT_EQ(outbox.all(), (std::vector<PendingRelease>{release("A", start + 1h), release("C")}));

    std::vector<std::string> sent;
    outbox.retry(here, start + 2h, [&](const ReleaseRequest& request) {
        sent.push_back(request.secret);
        outbox.removeAll();  // the pass still sends the rest of its snapshot
        return ReleaseAnswer::done;
    });
    EXPECT_EQ(sent, (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(outbox.all().empty());
}

TEST(ServiceRequestsWithin, AnEmptyListReturnsAtOnce) {
    ManualClock clock;
    ServiceRequests::within(10, {}, clock);
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST(ServiceRequestsWithin, ReturnsWhenTheLastRequestEnds) {
    ManualClock clock;
    auto ended = std::make_shared<std::atomic<int>>(0);
    auto go = Promise<void>();
    std::vector<ServiceRequests::Request> requests;
    for (int i = 0; i < 3; ++i)
        requests.push_back([ended, go](std::stop_token) {
            go.wait({});
            ++*ended;
        });
    auto call = Task<void>::spawn([&] { ServiceRequests::within(60, requests, clock); });
    clock.waitForSleepers(1);  // the caller waits for the requests or the limit
    EXPECT_FALSE(call.done());
    go.resolve();
    call.get();
    EXPECT_EQ(ended->load(), 3);
}

TEST(ServiceRequestsWithin, TheLimitEndsTheWaitAndCancelsWhatStillRuns) {
    ManualClock clock;
    auto stopped = Promise<void>();
    auto quick = Promise<void>();
    std::vector<ServiceRequests::Request> requests{
        [stopped](std::stop_token stop) {
            Promise<void> never;
            try {
                never.wait(stop);
            } catch (...) {
                stopped.resolve();
            }
        },
        [quick](std::stop_token) { quick.resolve(); },
    };
    auto call = Task<void>::spawn([&] { ServiceRequests::within(5, requests, clock); });
    clock.waitForSleepers(1);
    quick.wait({});
    clock.advance(5s);
    call.get();
    stopped.wait({});  // asked to stop, not awaited by the call
}

TEST(ServiceRequestsWithin, ALimitOfZeroReturnsAtOnceAndCancelsEveryRequest) {
    ManualClock clock;
    auto stops = std::make_shared<std::atomic<int>>(0);
    auto done = Promise<void>();
    std::vector<ServiceRequests::Request> requests;
    for (int i = 0; i < 2; ++i)
        requests.push_back([stops, done](std::stop_token stop) {
            Promise<void> never;
            try {
                never.wait(stop);
            } catch (...) {
                if (++*stops == 2) done.resolve();
            }
        });
    ServiceRequests::within(0, requests, clock);
    done.wait({});
    EXPECT_EQ(stops->load(), 2);
}

}  // namespace
}  // namespace tolvex
