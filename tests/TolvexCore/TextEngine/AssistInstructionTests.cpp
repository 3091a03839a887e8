/*
 * Fixed prompts go through the engine's interpret, and the tests compare what reaches the scripted
 * client with what the caller gets back. Failures take the same guarded path as other requests: a
 * rate limit refuses the provider until the manual clock passes its wait, other errors become the
 * status, and the caller's own stop is thrown on.
 */
#include <gtest/gtest.h>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

class AssistInstructionTest : public test::AssistEngineTest {
protected:
    // Without a provider the engine chooses one itself.
    std::optional<std::string> interpret(const std::optional<std::string>& provider = std::nullopt,
                                         ModelFeature feature = ModelFeature::interpreter, std::stop_token stop = {}) {
        return engine.interpret("You interpret.", "Turn: hello", provider, feature, stop);
    }
};

TEST_F(AssistInstructionTest, SendsTheCallersMessagesAndHandsTheAnswerOnUntouched) {
    const std::string raw = "Answer: «Привет 👋»";  // a label and quotation marks that the engine leaves
    client.enqueue({answer(raw), answer("Hallo")});
    EXPECT_EQ(interpret(), raw);
    ASSERT_EQ(calls().size(), 1u);
    const auto call = calls()[0];
    EXPECT_EQ(call.system, "You interpret.");
    EXPECT_EQ(call.user, "Turn: hello");
    EXPECT_EQ(call.maxTokens, 1500);
    EXPECT_EQ(call.temperature, 0.2);
    EXPECT_EQ(call.priority, RequestPriority::user);
    EXPECT_EQ(call.feature, "interpreter");

    EXPECT_EQ(interpret("local", ModelFeature::interpreterExtra), "Hallo");
    EXPECT_EQ(calls()[1].feature, "interpreter-extra");
    // The first request named no provider and went to "cloud", although the assistant's own
    // provider in this fixture is "local".
    EXPECT_EQ(providers, (std::vector<std::string>{"cloud", "local"}));
    EXPECT_EQ(ModelFeatures::current(), std::nullopt);  // bound for the call only
    EXPECT_EQ(engine.status(), AssistStatus::ok());
}

TEST_F(AssistInstructionTest, ARateLimitCoolsTheProviderDownAndOtherErrorsShowTheirText) {
    const Clock::Instant start = clock.now();
    // The second reply stays queued through the refusal at 59 s and is used only once the 60 s are
    // over.
    client.enqueue({failure("Rate limit reached for requests"), answer("late"), failure(std::string(400, 'e'))});
    EXPECT_EQ(interpret(), std::nullopt);
    EXPECT_EQ(engine.status(), AssistStatus::rateLimited(start + 60s));
    clock.advance(59s);
    EXPECT_EQ(interpret(), std::nullopt);  // refused without a request
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(engine.failures(), 2);

    clock.advance(1s);
    EXPECT_EQ(interpret(), "late");
    EXPECT_EQ(interpret(), std::nullopt);
    EXPECT_EQ(engine.status(), AssistStatus::error(std::string(300, 'e')));
    EXPECT_EQ(engine.failures(), 3);
}

TEST_F(AssistInstructionTest, CancellationPassesThrough) {
    client.closeGate();
    std::stop_source stop;
    auto running = Task<std::optional<std::string>>::spawn(
        [&] { return interpret(std::nullopt, ModelFeature::interpreter, stop.get_token()); });
    // Stops the request only once it is waiting in the client.
    ASSERT_TRUE(client.waitForWaiting(1));
    stop.request_stop();
    EXPECT_THROW(running.get(), CancellationError);
    EXPECT_EQ(engine.failures(), 0);
}

}  // namespace
}  // namespace tolvex
