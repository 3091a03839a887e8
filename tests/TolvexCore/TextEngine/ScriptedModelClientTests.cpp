/*
 * Checks the scripted model client that other tests can use in place of a model: it plays queued
 * replies, records each request and can hold requests at a gate. Replies are taken in the order
 * they were queued, whichever chat method asks, and the constructor's text answers once the queue
 * is empty. A request also records the feature and service prompt bound around the call, so those
 * scopes must be open when it is made.
 */
#include <gtest/gtest.h>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "Concurrency/TaskContext.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex {
namespace {

using test::ScriptedModelClient;
using Operation = ScriptedModelClient::Operation;
using Reply = ScriptedModelClient::Reply;

TranslationRequest translation(std::string text, std::string target) {
    TranslationRequest request;
    request.text = std::move(text);
    request.targetLang = std::move(target);
    return request;
}

TEST(ScriptedModelClient, PlaysQueuedAnswersAndErrorsThenTheDefault) {
    ScriptedModelClient client("по умолчанию");
    // Three calls use these up in order: the first returns, the second throws, and the third
    // returns an answer whose flag is true. The translation after them finds the queue empty and
    // gets the default.
    client.enqueue({Reply::answer("第一"), Reply::failure(ModelError::keyed("err.localNotDownloaded")),
                    Reply::answer("cut 😀", true)});
    std::string streamed;
    EXPECT_EQ(client.chatCompletion("s", "u", [&](const std::string& piece) { streamed += piece; }, 12, 0.3,
                                    RequestPriority::completion, {}),
              "第一");
    EXPECT_EQ(streamed, "第一");
    EXPECT_THROW(client.chatAnswer("s", "u", std::nullopt, 0.0, RequestPriority::user, {}), ModelError);
    EXPECT_EQ(client.chatAnswer("s", "u", std::nullopt, 0.0, RequestPriority::user, {}), (ModelAnswer{"cut 😀", true}));
    EXPECT_EQ(client.translate(translation("Hallo", "ru"), {}, {}, {}), "по умолчанию");
}

TEST(ScriptedModelClient, RecordsWhatEachRequestAskedAndItsTaskValues) {
    ScriptedModelClient client;
    auto context = TaskContext::current();
    context.feature = "dictation";
    {
        // Both scopes end with this block, so the translation after it must record neither a
        // feature nor a service prompt.
        const TaskContext::Scope bound(context);
        const ServicePrompt::Scope prompt(ServicePrompt{.prompt = "dictation", .terms = {"Tolvex"}});
        client.chatCompletion("system", "user", {}, 64, 0.2, RequestPriority::proofread, {});
    }
    client.translate(translation("Привет", "en"), {}, {}, {});
    client.testConnection(std::nullopt, std::nullopt, {});

    const auto calls = client.calls();
    // ASSERT stops the test here on a wrong count, since the indexing below would otherwise run
    // past the end.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].operation, Operation::chatCompletion);
    EXPECT_EQ(calls[0].system, "system");
    EXPECT_EQ(calls[0].user, "user");
    EXPECT_EQ(calls[0].maxTokens, 64);
    EXPECT_EQ(calls[0].temperature, 0.2);
    EXPECT_EQ(calls[0].priority, RequestPriority::proofread);
    EXPECT_EQ(calls[0].feature, "dictation");
    EXPECT_EQ(calls[0].servicePrompt, (ServicePrompt{.prompt = "dictation", .terms = {"Tolvex"}}));
    EXPECT_EQ(calls[1].operation, Operation::translate);
    EXPECT_EQ(calls[1].translation->text, "Привет");
    EXPECT_EQ(calls[1].feature, std::nullopt);
    EXPECT_EQ(calls[1].servicePrompt, std::nullopt);
    EXPECT_EQ(calls[2].operation, Operation::testConnection);
}

TEST(ScriptedModelClient, TheGateHoldsRequestsUntilItOpensOrTheyAreCancelled) {
    ScriptedModelClient client("through");
    client.closeGate();
    auto held = Task<std::string>::spawn(
        [&](std::stop_token stop) { return client.chatCompletion("s", "u", {}, {}, 0, RequestPriority::user, stop); });
    auto cancelled = Task<std::string>::spawn(
        [&](std::stop_token stop) { return client.chatCompletion("s", "u", {}, {}, 0, RequestPriority::user, stop); });
    // Both requests must have reached the gate first. Without this wait, held could be unfinished
    // merely because its task had not started, and the cancellation might not meet a waiting
    // request.
    ASSERT_TRUE(client.waitForWaiting(2));
    EXPECT_FALSE(held.done());

    // The gate is still closed, so only the cancellation can end this request. The other one has
    // its own stop token and goes on waiting until openGate(), without which its get() would
    // block.
    cancelled.cancel();
    EXPECT_THROW(cancelled.get(), CancellationError);
    client.openGate();
    EXPECT_EQ(held.get(), "through");
}

}  // namespace
}  // namespace tolvex
