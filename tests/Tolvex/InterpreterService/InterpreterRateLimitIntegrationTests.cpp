#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Cloud/CloudAccess.hpp"
#include "Net/HTTP.hpp"
#include "Tolvex/InterpreterService/InterpreterFixture.hpp"
#include "support/FakeChatServer.hpp"

namespace tolvex::test {
namespace {

// The model road along its real course, the assist engine's cloud client to a stand-in Tolvex cloud, which turns
// requests away with a rate limit; the engine's cool-down runs on the test's clock.
class RateLimitOverHttp : public InterpreterFixture {
protected:
    RateLimitOverHttp() {
        service->pumps = true;
        CloudAccess::set(cloud.rootUrl(), "pass");
        cloud.respond([this](const nlohmann::json&) {
            ++received;
            return FakeChatServer::Answer::failure(429, "Rate limit reached, retry in " + wait + "s");
        });
    }
    ~RateLimitOverHttp() override {
        service.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // Time stands still while a turn's model call is out (it runs on a child thread while the turn sleeps on its
    // time-out) and while the engine's cool-down timer waits (one more thread asleep on the same clock).
    std::size_t busyElsewhere() const override {
        return (service->llmBusy() ? 1 : 0) + (state->models().assist().status().isRateLimited() ? 1 : 0);
    }

    // One phrase heard and recognised as `words`.
    void say(const std::string& words) {
        recognizer->script({ScriptedRecognizer::Answer(words)});
        hear(silenceOf(16000));
        hear(toneOf(16000));
        hear(silenceOf(16000));
    }
    void waitFor(const std::vector<std::string>& waiting, int seconds, int requests) {
        runUntil([&] {
            return service->translation().queue() == waiting && service->message() == secondsLeft(seconds) &&
                   !service->llmBusy() && received == requests;
        });
    }

    std::string secondsLeft(int seconds) const {
        return text("assist.rateLimited", {{"seconds", std::to_string(seconds)}});
    }

    FakeChatServer cloud{"/model/v1"};
    std::atomic<int> received{0};
    std::string wait = "5";
};

// A turn turned away shows the whole seconds left; the turns after it within the cool-down are refused without a
// request (the closing turn after the pause may be one of them), and the first after it asks again.
TEST_F(RateLimitOverHttp, TurnsInTheCoolDownMakeNoRequestAndTheFirstAfterItAsksAgain) {
    startRun();
    say("First words.");
    waitFor({"First words."}, 5, 1);
    pass(4900ms);
    runUntil([&] { return !service->llmBusy(); });
    EXPECT_EQ(received, 1) << "a turn in the cool-down reached the server";
    pass(2100ms);
    waitFor({"First words."}, 5, 2);
}

// A phrase that comes 0.8 s into a cool-down of 1 s is refused at once; the 0.2 s left show as 1.
TEST_F(RateLimitOverHttp, AFractionOfASecondLeftShowsOne) {
    wait = "1";
    startRun();
    say("First words.");
    waitFor({"First words."}, 1, 1);
    pass(800ms);
    say("Second words.");
    waitFor({"First words. Second words."}, 1, 1);
}

}  // namespace
}  // namespace tolvex::test
