/*
 * Drives interpreter translation through the real HTTP client to a fake chat server in the same
 * process. Each fixture points the shared cloud access at its server, whose handler counts
 * requests and then holds, fails, ignores or answers them. The tests script what the recogniser
 * hears, play sound, move the fixture's clock and check the service's sentences, queue and
 * message. Cloud access and the HTTP session are shared by the process, so both destructors end
 * the service first and then restore them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "Cloud/CloudAccess.hpp"
#include "Net/HTTP.hpp"
#include "Tolvex/InterpreterService/InterpreterFixture.hpp"
#include "support/FakeChatServer.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

// The states ("01" established, "08" waiting to close, ...) of the connections that `port` serves, from
// /proc/net/tcp.
std::vector<std::string> servingSockets(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    std::vector<std::string> states;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // The local column is hexadecimal address and port, so "0100007F:1F90" gives 8080. State
        // "0A" is the listening socket, which is not a connection. The client's end of the same
        // connection has the port in its remote column and is therefore not counted.
        if (state != "0A" && std::stoi(local.substr(local.find(':') + 1), nullptr, 16) == port) states.push_back(state);
    }
    return states;
}

// The model road along its real course: the assist engine's cloud client to a stand-in Tolvex cloud.
class TranslationOverHttp : public InterpreterFixture {
protected:
    TranslationOverHttp() {
        service->pumps = true;
        CloudAccess::set(cloud.rootUrl(), "pass");
        cloud.respond([this](const nlohmann::json&) {
            ++received;
            gate->wait();
            return FakeChatServer::Answer::text(
                {R"({"sentences": [{"source": "Held words.", "translation": "Поздно.", "done": true}]})"});
        });
    }
    ~TranslationOverHttp() override {
        // The gate opens before the service goes, so a handler still held after a failed assertion
        // can return instead of waiting on.
        gate->open();
        service.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // Takes the digits after the last colon; a path after the port would do no harm, as std::stoi
    // stops at the first character that is not a digit.
    int port() const { return std::stoi(cloud.rootUrl().substr(cloud.rootUrl().rfind(':') + 1)); }

    // Must stay declared before `gate`, which is initialised from it.
    FakeChatServer cloud{"/model/v1"};
    std::shared_ptr<Gate> gate = cloud.gate();
    std::atomic<int> received{0};
};

TEST_F(TranslationOverHttp, AnAnswerHeldPast12SecondsGivesNoneAndTheConnectionCloses) {
    startRun();
    recognizer->script({ScriptedRecognizer::Answer("Held words.")});
    hear(toneOf(16000));
    hear(silenceOf(12800));
    ASSERT_TRUE(waitFor([&] { return received == 1; }));
    EXPECT_EQ(servingSockets(port()), std::vector<std::string>{"01"});
    // 11.9 s and then 0.1 s put the two checks on either side of the 12 s limit: still busy just
    // before it, free once it is reached.
    pass(11900ms);
    EXPECT_TRUE(service->llmBusy());
    pass(100ms);
    EXPECT_FALSE(service->llmBusy());
    EXPECT_EQ(service->message(), text("interp.modelSlow", {{"seconds", "30"}}));
    // "08" means that the client has closed its end while the server has not, which is the
    // expected state as the handler is still held at the gate.
    EXPECT_TRUE(waitFor([&] { return servingSockets(port()) == std::vector<std::string>{"08"}; }))
        << "the server never saw the connection close: " << ::testing::PrintToString(servingSockets(port()));
    // Only now does the held answer go out. It belongs to a turn already given up, so it must add
    // no sentence and leave the phrase queued.
    gate->open();
    settle();
    EXPECT_TRUE(service->sentences().empty());
    EXPECT_EQ(service->translation().queue(), std::vector<std::string>{"Held words."});
}

// The model road along its real course to a stand-in Tolvex cloud that answers 500 while `failing`, never while
// `silent`, and otherwise translates "Later words." In virtual time: time stands still while a request is out, unless
// it is never answered.
class FailingTranslatorOverHttp : public InterpreterFixture {
protected:
    FailingTranslatorOverHttp() {
        service->pumps = true;
        CloudAccess::set(cloud.rootUrl(), "pass");
        cloud.respond([this](const nlohmann::json&) {
            ++received;
            // Tested before `failing`, which starts out true, so a test needs to set only `silent`
            // to get no answer at all.
            if (silent) return FakeChatServer::Answer::never();
            if (failing) return FakeChatServer::Answer::failure(500, "stand-in failure");
            return FakeChatServer::Answer::text(
                {R"({"sentences": [{"source": "Later words.", "translation": "Позже.", "done": true}]})"});
        });
    }
    ~FailingTranslatorOverHttp() override {
        service.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // A request counts as outside work that holds the clock back. With `silent` it must not count,
    // or the clock would wait for an answer that never comes and no time limit could run out.
    std::size_t busyElsewhere() const override { return service->llmBusy() && !silent ? 1 : 0; }

    void say(const std::string& words) {
        recognizer->script({ScriptedRecognizer::Answer(words)});
        hear(silenceOf(16000));
        hear(toneOf(16000));
        hear(silenceOf(16000));
    }

    FakeChatServer cloud{"/model/v1"};
    std::atomic<int> received{0};
    std::atomic<bool> failing{true};
    std::atomic<bool> silent{false};
};

TEST_F(FailingTranslatorOverHttp, StopWhileTheTranslatorNeverAnswersEndsTheRunWithinTwoSecondsKeepingTheLine) {
    silent = true;
    startRun();
    say("Held words.");
    ASSERT_TRUE(waitFor([&] { return received == 1; }));
    ASSERT_TRUE(service->llmBusy());
    const Clock::Instant stopped = time.now();
    service->finishAndStop();
    // At most 300 steps of 100 ms, or 30 s on the fixture's clock, so a stop that never completes
    // fails the checks below instead of looping forever.
    for (int step = 0; step < 300 && service->status() != InterpreterService::Status::idle; ++step) pass(100ms, 100ms);
    EXPECT_EQ(service->status(), InterpreterService::Status::idle);
    EXPECT_LE(time.now() - stopped, 2s);
    ASSERT_EQ(service->sentences().size(), 1u);
    EXPECT_EQ(service->sentences()[0].source, "Held words.");
    EXPECT_EQ(service->sentences()[0].lost, PhraseLoss::untranslated);
}

TEST_F(FailingTranslatorOverHttp, AMinuteOf500AsksForAPhraseFourTimesKeepsItsLineAndTranslatesTheNext) {
    startRun();
    say("Held words.");
    // The retries come 3, 6 and 12 s apart and are over after about 21 s; the rest of the minute
    // shows that no fifth request follows.
    pass(60s, 100ms);
    EXPECT_EQ(received, 4) << "the phrase and its three retries";
    ASSERT_EQ(service->sentences().size(), 1u);
    EXPECT_EQ(service->sentences()[0].source, "Held words.");
    EXPECT_EQ(service->sentences()[0].lost, PhraseLoss::untranslated);
    ASSERT_TRUE(service->message());
    EXPECT_EQ(service->message()->find("stand-in failure"), std::string::npos) << *service->message();

    failing = false;
    say("Later words.");
    // Waits for the turn to end as well as for the second sentence, so that the message and the
    // request count are read in their final state.
    runUntil([&] { return service->sentences().size() == 2 && !service->llmBusy(); });
    EXPECT_EQ(service->sentences()[1].translation, "Позже.");
    EXPECT_EQ(received, 5);
    EXPECT_EQ(service->message(), std::nullopt);
}

}  // namespace
}  // namespace tolvex::test
