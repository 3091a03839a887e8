#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/DroppedTasks.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualMainQueue.hpp"
#include "Concurrency/Promise.hpp"
#include "Platform/Trust.hpp"
#include "State/PermissionsStatus.hpp"
#include "State/QtMainQueue.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Probe = std::optional<bool>;

// Holds the reads that reach it until the test opens it, or for a minute, so that a fault fails a test instead of
// hanging it.
class Gate {
public:
    void pass() {
        reached_.resolve();
        try {
            opened_.waitUntil(Clock::real(), Clock::real().now() + 60s, {});
        } catch (const TimeoutError&) {
            timedOut_ = true;
        }
    }
    bool reached() const {
        try {
            reached_.waitUntil(Clock::real(), Clock::real().now() + 30s, {});
            return true;
        } catch (const TimeoutError&) {
            return false;
        }
    }
    void open() { opened_.resolve(); }
    bool timedOut() const { return timedOut_; }

private:
    Promise<void> reached_;
    Promise<void> opened_;
    std::atomic<bool> timedOut_ = false;
};

// The answers of one fake read: the scripted ones in turn, each once its gate opens, then the standing one.
template <class T>
class Answers {
public:
    explicit Answers(T standing) : standing_(standing) {}

    void standing(T value) {
        const std::lock_guard held(lock_);
        standing_ = value;
    }
    void next(T value, Gate& gate) {
        const std::lock_guard held(lock_);
        script_.emplace_back(value, &gate);
    }
    T read() {
        std::pair<T, Gate*> scripted;
        {
            const std::lock_guard held(lock_);
            ++reads_;
            if (script_.empty()) return standing_;
            scripted = script_.front();
            script_.pop_front();
        }
        scripted.second->pass();
        return scripted.first;
    }
    int reads() const {
        const std::lock_guard held(lock_);
        return reads_;
    }

private:
    mutable std::mutex lock_;
    T standing_;
    std::deque<std::pair<T, Gate*>> script_;
    int reads_ = 0;
};

// Records over fake reads, their answers applied when the test runs the main queue.
class PermissionsStatusTest : public testing::Test {
protected:
    void TearDown() override {
        gate.open();
        otherGate.open();
        EXPECT_TRUE(droppedTasks::waitForAll(30s));
        main->drain();
    }

    PermissionsStatus::Reads reads() {
        return {
            .accessibility = [this] { return accessibility.read(); },
            .inputMonitoring = [this] { return inputMonitoring.read(); },
            .microphone = [this] { return microphone.read(); },
            .outsoundHelper = [this] { return helper; },
            .outsound = [this](const std::filesystem::path&, std::stop_token) { return probe.read(); },
        };
    }
    std::unique_ptr<PermissionsStatus> record() {
        auto made = std::make_unique<PermissionsStatus>(reads(), main);
        QObject::connect(made.get(), &PermissionsStatus::changed, [this] { ++changes; });
        return made;
    }
    // Runs the main queue until `done`, for at most half a minute.
    bool settle(const std::function<bool()>& done) {
        const auto limit = std::make_shared<std::stop_source>();
        std::jthread timer([limit](std::stop_token ended) {
            Clock::real().waitUntil(Clock::real().now() + 30s, ended);
            limit->request_stop();
        });
        return main->runUntil(done, limit->get_token());
    }
    void refreshed(PermissionsStatus& status) {
        status.refresh();
        ASSERT_TRUE(settle([&] { return !status.checking(); }));
    }
    void probed(PermissionsStatus& status, Probe answer) {
        probe.standing(answer);
        status.checkOutsound();
        ASSERT_TRUE(settle([&] { return !status.checkingOutsound(); }));
    }
    // Leaves `answer` as the process's latest probe.
    void probedBefore(Probe answer) {
        auto earlier = record();
        probed(*earlier, answer);
        ASSERT_EQ(PermissionsStatus::lastOutsound(), answer);
    }

    Answers<bool> accessibility{true};
    Answers<bool> inputMonitoring{true};
    Answers<bool> microphone{true};
    Answers<Probe> probe{std::nullopt};
    std::optional<std::filesystem::path> helper = "/opt/tolvex/outsound";
    Gate gate;
    Gate otherGate;
    int changes = 0;
    std::shared_ptr<ManualMainQueue> main = std::make_shared<ManualMainQueue>();
};

TEST_F(PermissionsStatusTest, AFreshRecordKnowsNothingUntilItsFirstRefreshLands) {
    probedBefore(std::nullopt);
    changes = 0;
    auto status = record();
    for (bool flag : {status->accessibility(), status->inputMonitoring(), status->microphone(), status->loaded(),
                      status->checking(), status->checkingOutsound(), status->allGranted()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(status->outsound(), std::nullopt);

    accessibility.next(true, gate);
    status->refresh();
    EXPECT_TRUE(status->checking());
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(gate.reached());
    main->drain();
    EXPECT_FALSE(status->loaded());
    EXPECT_FALSE(status->accessibility());

    gate.open();
    ASSERT_TRUE(settle([&] { return status->loaded(); }));
    EXPECT_FALSE(status->checking());
    EXPECT_TRUE(status->accessibility());
    EXPECT_TRUE(status->inputMonitoring());
    EXPECT_TRUE(status->microphone());
    EXPECT_EQ(status->outsound(), std::nullopt);  // a refresh never probes
    EXPECT_EQ(probe.reads(), 1);                  // the earlier record's
    EXPECT_TRUE(status->allGranted());
}

TEST_F(PermissionsStatusTest, AllGrantedNeedsAccessibilityAndInputMonitoringAndNoDeniedSoundButNotTheMicrophone) {
    struct Case {
        std::string name;
        bool accessibility;
        bool inputMonitoring;
        bool microphone;
        Probe probe;
        bool allGranted;
    };
    const std::vector<Case> cases = {
        {"sound not known, microphone denied", true, true, false, std::nullopt, true},
        {"sound heard", true, true, true, true, true},
        {"only silence heard", true, true, true, false, false},
        {"no accessibility", false, true, true, true, false},
        {"no input monitoring", true, false, true, std::nullopt, false},
        {"nothing granted", false, false, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        accessibility.standing(c.accessibility);
        inputMonitoring.standing(c.inputMonitoring);
        microphone.standing(c.microphone);
        auto status = record();
        refreshed(*status);
        probed(*status, c.probe);
        EXPECT_TRUE(status->loaded()) << c.name;
        EXPECT_EQ(status->microphone(), c.microphone) << c.name;
        EXPECT_EQ(status->outsound(), c.probe) << c.name;
        EXPECT_EQ(status->allGranted(), c.allGranted) << c.name;
    }
}

TEST_F(PermissionsStatusTest, SilenceHeardHoldsUntilALaterProbeHearsSoundOrCannotTell) {
    auto status = record();
    refreshed(*status);
    const std::vector<std::pair<Probe, bool>> steps = {
        {false, false}, {true, true}, {false, false}, {std::nullopt, true}};
    for (const auto& [answer, granted] : steps) {
        probed(*status, answer);
        EXPECT_EQ(status->outsound(), answer);
        EXPECT_EQ(PermissionsStatus::lastOutsound(), answer);
        EXPECT_EQ(status->allGranted(), granted);
    }
}

TEST_F(PermissionsStatusTest, OneProbeRunsAtATimeForEachRecord) {
    auto status = record();
    probe.next(true, gate);
    status->checkOutsound();
    ASSERT_TRUE(gate.reached());
    EXPECT_TRUE(status->checkingOutsound());
    status->checkOutsound();
    status->checkOutsound();

    auto other = record();  // another record probes on its own
    probed(*other, false);
    EXPECT_EQ(probe.reads(), 2);
    EXPECT_TRUE(status->checkingOutsound());

    gate.open();
    ASSERT_TRUE(settle([&] { return !status->checkingOutsound(); }));
    EXPECT_EQ(probe.reads(), 2);
    EXPECT_EQ(status->outsound(), true);
    EXPECT_EQ(PermissionsStatus::lastOutsound(), true);  // the later answer wins

    probed(*status, false);
    EXPECT_EQ(probe.reads(), 3);
    EXPECT_EQ(status->outsound(), false);
}

TEST_F(PermissionsStatusTest, WithoutTheHelperACheckChangesNothing) {
    probedBefore(true);
    changes = 0;
    helper.reset();
    auto status = record();
    status->checkOutsound();
    main->drain();
    EXPECT_FALSE(status->checkingOutsound());
    EXPECT_EQ(status->outsound(), true);
    EXPECT_EQ(PermissionsStatus::lastOutsound(), true);
    EXPECT_EQ(probe.reads(), 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(PermissionsStatusTest, ARecordMadeLaterStartsWithTheLatestProbeAndEveryOtherFlagFalse) {
    auto first = record();
    refreshed(*first);
    probed(*first, true);

    auto second = record();
    EXPECT_EQ(second->outsound(), true);
    EXPECT_FALSE(second->accessibility());
    EXPECT_FALSE(second->loaded());
    EXPECT_FALSE(second->allGranted());

    probed(*second, std::nullopt);  // cannot tell: forgotten for the records to come
    EXPECT_EQ(first->outsound(), true);
    EXPECT_EQ(PermissionsStatus::lastOutsound(), std::nullopt);
    EXPECT_EQ(record()->outsound(), std::nullopt);
}

TEST_F(PermissionsStatusTest, AnswersLandingAfterTheRecordIsGoneChangeNothing) {
    probedBefore(true);
    auto status = record();
    accessibility.next(false, gate);
    probe.next(false, otherGate);
    status->refresh();
    status->checkOutsound();
    ASSERT_TRUE(gate.reached());
    ASSERT_TRUE(otherGate.reached());

    status.reset();  // does not wait for the reads
    EXPECT_FALSE(gate.timedOut());
    EXPECT_FALSE(otherGate.timedOut());
    gate.open();
    otherGate.open();
    ASSERT_TRUE(droppedTasks::waitForAll(30s));
    EXPECT_GT(main->drain(), 0u);  // the late answers, dropped
    EXPECT_EQ(PermissionsStatus::lastOutsound(), true);
}

TEST_F(PermissionsStatusTest, AnEarlierRefreshLandingAfterALaterOneIsDropped) {
    auto status = record();
    accessibility.next(false, gate);
    status->refresh();
    ASSERT_TRUE(gate.reached());
    status->refresh();
    ASSERT_TRUE(settle([&] { return status->loaded(); }));
    EXPECT_TRUE(status->accessibility());
    EXPECT_TRUE(status->checking());  // the first is still reading

    gate.open();
    ASSERT_TRUE(settle([&] { return !status->checking(); }));
    EXPECT_TRUE(status->accessibility());
}

// Runs the Qt event loop until `done`, for at most half a minute.
bool loopedUntil(const std::function<bool()>& done) {
    QDeadlineTimer limit(30s);
    while (!done() && !limit.hasExpired()) QTest::qWait(1);
    return done();
}

TEST(PermissionsStatus, TheDesktopsOwnAnswersLandOnTheEventLoop) {
    PermissionsStatus status(PermissionsStatus::Reads::system(), std::make_shared<QtMainQueue>());
    status.refresh();
    ASSERT_TRUE(loopedUntil([&] { return status.loaded(); }));
    EXPECT_FALSE(status.checking());
    EXPECT_EQ(status.accessibility(), platform::Trust::accessibility());
    EXPECT_EQ(status.inputMonitoring(), platform::Trust::xinput2Present());
    EXPECT_TRUE(status.microphone());  // the desktop has no microphone permission
}

}  // namespace
}  // namespace tolvex::test
