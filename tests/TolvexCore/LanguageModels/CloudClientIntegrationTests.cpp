/*
 * Checks what CloudClient sends and how it reads the replies: each test scripts a FakeChatServer,
 * makes a call and then inspects the requests the server recorded. Answers queued with enqueue are
 * used up first, after which the handler given to respond takes over; that is how a failure can be
 * followed by an ordinary reply. One fixture hands the client a settings object that tests may
 * change, the other builds its settings from a store and the static CloudAccess holder. Tests with
 * waits run the call on a Task and move a ManualClock from the test thread, which must first wait
 * until the call is asleep.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/CloudClient.hpp"
#include "LanguageModels/ProviderWait.hpp"
#include "LanguageModels/ServicePrompt.hpp"
#include "Settings/MemorySecrets.hpp"
#include "Settings/SettingsStore.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FreePort.hpp"
#include "support/ModelClientChecks.hpp"
#include "support/TestPaths.hpp"

// The cloud client over real HTTP against a fake chat-completions service on the loopback interface.
namespace tolvex {
namespace {

using test::Callbacks;
using test::failureOf;

using namespace std::chrono_literals;
using json = nlohmann::json;
using test::FakeChatServer;
using Answer = FakeChatServer::Answer;

// Knows just the style and the languages that request() uses. Both fixtures give it to their
// clients, and the first translation test builds its expected messages from it.
const Prompts prompts({{"scientific", "Be precise."}}, {{"en", "English"}, {"de", "German"}});

// The text of a translation part: what follows the first blank line of the user message.
std::string partOf(const json& body) {
    // Message 0 is the system prompt, message 1 the user's. The + 2 steps over the blank line
    // itself. Without one, find gives npos and npos + 2 wraps round to 1, so the message loses its
    // first character: a plain "u" yields an empty part.
    const auto user = body["messages"][1]["content"].get<std::string>();
    return user.substr(user.find("\n\n") + 2);
}

// Sends three pieces, so a streamed part arrives as three deltas, and the brackets show in the
// joined result which text was asked as one part.
Answer echo(const json& body) { return Answer::text({"<", partOf(body), ">"}); }

TranslationRequest request(std::string text) {
    return {std::move(text), "de", "en", TranslationStyle::scientific, std::nullopt};
}

// A client for a chat-completions service at `server`, with the key "sk-test"; the cloud access holder points
// elsewhere, so no request is a Tolvex cloud request.
class CloudClientTest : public testing::Test {
protected:
    CloudClientTest() {
        // The holder is static and keeps its value from test to test, so both fixtures set it in
        // their constructors instead of inheriting what an earlier test left there.
        CloudAccess::set("https://cloud.invalid", std::nullopt);
        settings.cloudUrl = server.baseUrl();
        settings.cloudApiKey = "sk-test";
        server.respond(echo);
    }

    // The client gets a callback into the fixture rather than finished settings, so it must not
    // outlive the fixture. Tests change `settings` before they make their call.
    CloudClient client(Clock& clock = Clock::real(), FirstByteLimits limits = {}) {
        return CloudClient([this] { return settings; }, prompts, http, clock, limits);
    }

    // Needs at least one recorded request, since it reads the last one. A header that was not sent
    // is expected to read as an empty string.
    std::string lastHeader(const std::string& name) const { return server.requests().back().header(name); }

    // The server is declared before `http` because members are destroyed in reverse order: the
    // connections close first, then the server stops.
    FakeChatServer server;
    ModelSettings settings;
    HTTP http;
};

TEST_F(CloudClientTest, TranslatesAThreePartTextStreamingEachPart) {
    // The second paragraph has 28 characters and is therefore split between its sentences, of 17
    // and 10 characters; the first, with 16, stays whole.
    settings.maxChunkTokens = 8;  // parts of 20 characters
    Callbacks seen;
    const auto translated = client().translate(request("First part here.\n\nSecond part here. Third one."),
                                               seen.onProgress(), seen.onDelta(), {});

    // The original separators come back between the translated parts: the blank line after the
    // first, a single space after the second.
    EXPECT_EQ(translated, "<First part here.>\n\n<Second part here.> <Third one.>");
    // Each part is reported twice, before and after its translation, with the percentage of parts
    // finished so far. It is rounded to the nearest whole number: one of three gives 33, two of
    // three give 67.
    const std::vector<ChunkProgress> progress{
        {1, 3, 0, "First part here."},   {1, 3, 33, "First part here."}, {2, 3, 33, "Second part here."},
        {2, 3, 67, "Second part here."}, {3, 3, 67, "Third one."},       {3, 3, 100, "Third one."},
    };
    EXPECT_EQ(seen.progress, progress);
    // The separators are sent as deltas of their own, so joining all deltas gives exactly the
    // returned text.
    EXPECT_EQ(seen.deltas, (std::vector<std::string>{"<", "First part here.", ">", "\n\n", "<", "Second part here.",
                                                     ">", " ", "<", "Third one.", ">"}));

    const auto bodies = server.chatBodies();
    ASSERT_EQ(bodies.size(), 3u);
    const auto& first = bodies[0];
    EXPECT_EQ(first["model"], "deepseek-chat");
    EXPECT_EQ(first["stream"], true);
    EXPECT_EQ(first["temperature"], 0.2);
    // The answer limit is worked out from the part being sent, not from the whole text.
    EXPECT_EQ(first["max_tokens"], translationAnswerTokens("First part here."));
    EXPECT_EQ(first["reasoning_effort"], "none");  // the first reasoning-off variant for an unknown service
    const auto expected = prompts.translationPrompts(request("First part here."));
    EXPECT_EQ(first["messages"], (json{{{"role", "system"}, {"content", expected.system}},
                                       {{"role", "user"}, {"content", expected.user}}}));
    const auto headers = server.requests()[0];
    EXPECT_EQ(headers.header("Authorization"), "Bearer sk-test");
    EXPECT_EQ(headers.header("Content-Type"), "application/json");
    EXPECT_EQ(headers.header("X-Tolvex-Feature"), "");
    EXPECT_EQ(headers.header("X-Tolvex-Try"), "");
}

TEST_F(CloudClientTest, ACutOffPartIsHalvedAndItsPiecesAreNotWithdrawn) {
    // Only the first answer is queued, with the finish reason "length" that marks it as cut off.
    // The two halves then get the fixture's echo.
    server.enqueue({Answer::text({"<Alp"}, "length")});
    Callbacks seen;
    EXPECT_EQ(client().translate(request("Alpha one. Beta two."), {}, seen.onDelta(), {}), "<Alpha one.> <Beta two.>");
    const auto bodies = server.chatBodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(partOf(bodies[1]), "Alpha one.");
    EXPECT_EQ(partOf(bodies[2]), "Beta two.");
    // Deltas already handed out are not taken back: the start of the abandoned answer stays first
    // in the list, although the returned text is made of the answers to the two halves alone.
    EXPECT_EQ(seen.deltas.front(), "<Alp");
}

TEST_F(CloudClientTest, AFailingPartFailsTheTranslation) {
    server.enqueue({Answer::failure(401, "bad key")});
    const auto error = failureOf([&] { client().translate(request("Hello."), {}, {}, {}); });
    EXPECT_EQ(error.key(), "err.cloudStatus");
    EXPECT_EQ(error.message(), "Tolvex Cloud answered with an error (401): bad key");
    // One request in all: a 401 is neither retried nor sent again with another reasoning-off
    // variant.
    EXPECT_EQ(server.chatBodies().size(), 1u);
}

TEST_F(CloudClientTest, StatusOutsideSuccessBecomesACloudStatusError) {
    // A 400 moves on to the next reasoning-off variant; the last one's answer counts.
    server.enqueue({Answer::failure(400, "unknown field"), Answer::failure(400, "still bad")});
    const auto refused = failureOf([&] { client().chatCompletion("s", "u", {}, {}, 0.5, RequestPriority::user, {}); });
    EXPECT_EQ(refused.params().at("status"), "400");
    EXPECT_EQ(refused.params().at("message"), "still bad");
    // A refused request would be refused again, so a 400 does not count as transient, unlike the
    // 429 below.
    EXPECT_FALSE(isTransient(refused));
    const auto bodies = server.chatBodies();
    // Two variants exist for this service: the first carries reasoning_effort, the second leaves
    // the field out. Both 400s are used up by this one call.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_TRUE(bodies[0].contains("reasoning_effort"));
    EXPECT_FALSE(bodies[1].contains("reasoning_effort"));

    // Just one 429 is queued and a second request would be echoed successfully, so the error seen
    // here also shows that chatCompletion itself does not retry; it only marks the error as
    // transient for its caller.
    server.enqueue({Answer{429, {}, "", true, "slow down"}});
    const auto limited = failureOf([&] { client().chatCompletion("s", "u", {}, {}, 0.5, RequestPriority::user, {}); });
    EXPECT_EQ(limited.message(), "Tolvex Cloud answered with an error (429): slow down");
    EXPECT_TRUE(isTransient(limited));
}

// The host and port of the server, as the network texts name it.
std::string hostOf(const FakeChatServer& server) { return server.rootUrl().substr(std::string("http://").size()); }

// The error that `work` ends with on a task of its own, given 20 s; work still running then is stopped.
ModelError endOf(const std::function<void(std::stop_token)>& work) {
    auto task = Task<void>::spawn([work](std::stop_token stop) { work(stop); });
    // Measured on the real clock, because the limits under test run in real time too.
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!task.done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    if (!task.done()) {
        // The get() below waits for the task, so a request that hangs has to be stopped first.
        // ADD_FAILURE records the failure without leaving the function.
        task.cancel();
        ADD_FAILURE() << "the request still ran after 20 s";
    }
    return failureOf([&] { task.get(); });
}

TEST_F(CloudClientTest, AProviderThatTakesTheRequestAndNeverAnswersEndsWithinItsFirstByteLimit) {
    // Each kind of answer meets its own limit: the other one is an hour.
    struct Case {
        const char* name;
        FirstByteLimits limits;
        bool streamed;
    };
    // The first limit is for streamed answers, the second for whole ones. If the client took the
    // wrong one, it would wait an hour and endOf would stop it after 20 s.
    for (const Case& test : {Case{"streamed", {200ms, 1h}, true}, Case{"whole", {1h, 200ms}, false}}) {
        server.enqueue({Answer::never()});
        auto chat = client(Clock::real(), test.limits);
        // An empty handler is what makes chatCompletion ask for a whole answer instead of a
        // stream.
        const DeltaHandler onDelta = test.streamed ? DeltaHandler([](const std::string&) {}) : DeltaHandler();
        const auto error = endOf([&](std::stop_token stop) {
            chat.chatCompletion("s", "u", onDelta, {}, 0.5, RequestPriority::user, stop);
        });
        EXPECT_EQ(error.message(), "The provider at " + hostOf(server) + " did not answer. Try again later.")
            << test.name;
        // A silent provider is not transient, whereas a connection lost in mid-stream is.
        EXPECT_FALSE(isTransient(error)) << test.name;
        // The next request is answered as usual.
        server.enqueue({Answer::text({"fine"})});
        // Uses the same client and HTTP object again, so the request given up before must not
        // leave them unusable or hand its late answer to this one.
        EXPECT_EQ(chat.chatCompletion("s", "u", onDelta, {}, 0.5, RequestPriority::user, {}), "fine") << test.name;
    }
}

TEST_F(CloudClientTest, AConnectionClosedInTheMiddleOfTheStreamReadsAsALostConnection) {
    // The connection drops after two pieces and without a proper end. What arrived must not pass
    // for a complete answer, even though both pieces have already reached the delta handler.
    server.enqueue({Answer::droppedAfter({"Hal", "lo"})});
    Callbacks seen;
    const auto error =
        failureOf([&] { client().chatCompletion("s", "u", seen.onDelta(), {}, 0.5, RequestPriority::user, {}); });
    EXPECT_EQ(error.message(), "The connection to " + hostOf(server) + " was lost. Try again.");
    EXPECT_TRUE(isTransient(error));
    EXPECT_EQ(seen.deltas, (std::vector<std::string>{"Hal", "lo"}));
}

TEST_F(CloudClientTest, ABusyProviderIsAskedAgainWhenItsRetryAfterHasPassedAtMostThirtySecondsOn) {
    struct Case {
        std::string retryAfter;
        Clock::Duration wait;
    };
    // "2" is taken as it stands, "120" is cut down to the 30 s maximum, and "soon", which is no
    // number, falls back to the ordinary first wait of 1.5 s.
    for (const Case& test : {Case{"2", 2s}, Case{"120", 30s}, Case{"soon", 1500ms}}) {
        server.enqueue({Answer::busy(test.retryAfter)});
        ManualClock clock;
        auto translator = client(clock);
        // Guards `told` while the task runs. The check at the end reads it without the lock, which
        // is fine because task.get() has returned by then.
        std::mutex lock;
        std::vector<double> told;
        auto task = Task<std::string>::spawn([&](std::stop_token stop) {
            // Opened inside the task, around the call whose waits it is to report.
            const ProviderWait::Scope notice([&](double seconds) {
                std::lock_guard guard(lock);
                told.push_back(seconds);
            });
            return translator.translate(request("Hello."), {}, {}, stop);
        });
        // Advancing before the request sleeps would move the clock past nothing: the wait would
        // then start from the later time and never end.
        clock.waitForSleepers(1);
        const auto before = server.chatBodies().size();
        // Stops one millisecond short to show that nothing is sent early; the next advance reaches
        // the exact end of the wait.
        clock.advance(test.wait - 1ms);
        EXPECT_EQ(server.chatBodies().size(), before) << test.retryAfter;
        clock.advance(1ms);
        EXPECT_EQ(task.get(), "<Hello.>") << test.retryAfter;
        const double seconds = std::chrono::duration<double>(test.wait).count();
        // The notice hears the length of the wait when it begins and 0 when it is over.
        EXPECT_EQ(told, (std::vector<double>{seconds, 0})) << test.retryAfter;
    }

    // Stopped during the wait: the request ends at once, and the wait is over.
    server.enqueue({Answer::busy("30")});
    const auto sent = server.chatBodies().size();
    ManualClock clock;
    auto translator = client(clock);
    std::atomic<int> ended = 0;
    auto task = Task<std::string>::spawn([&](std::stop_token stop) {
        // Counts only the notices of 0 seconds, those that report the end of a wait.
        const ProviderWait::Scope notice([&](double seconds) { ended += seconds == 0; });
        return translator.translate(request("Hello."), {}, {}, stop);
    });
    clock.waitForSleepers(1);
    // The clock is never advanced here, so only the cancellation can end the wait.
    task.cancel();
    EXPECT_THROW(task.get(), CancellationError);
    EXPECT_EQ(ended, 1);
    // The one request is the one answered as busy; no second attempt follows the cancellation.
    EXPECT_EQ(server.chatBodies().size(), sent + 1);
}

TEST_F(CloudClientTest, ACutOffAnswerForAShortTextSaysSoWithoutAskingForAShorterText) {
    // Set as the standing handler rather than queued, so the halves are cut off as well and
    // halving cannot rescue the translation.
    server.respond([](const json&) { return Answer::text({"Eins zwei"}, "length"); });
    const auto error = failureOf([&] { client().translate(request("one two three four"), {}, {}, {}); });
    EXPECT_EQ(error.key(), "err.answerCutOff");
    EXPECT_EQ(error.message(), "The model\u2019s answer was cut off before it was complete. Try again.");
}

TEST_F(CloudClientTest, AnswersLoseTheReasoningBeforeThemButKeepTheTagsOfTheUserText) {
    const std::string user = "close the reasoning with </think> and then answer";
    // The wanted answer contains a closing think tag of its own, just as the user text does.
    // Cutting everything up to the last such tag would destroy it.
    const std::string faithful = "Close the reasoning with </think>, and then answer.";
    // Each case pairs the pieces sent with the text that must remain. The third and the last
    // differ in their closing tags: with two of them, the text up to the first is dropped; with
    // only the one the user text also has, nothing is.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"<|channel|>analysis<|message|>Tidy it.<|end|>", "<|start|>assistant<|channel|>final<|message|>", faithful},
         faithful},
        {{"[THINK]Tidy it.[/THINK]", faithful}, faithful},
        {{"Tidy it.</think>\n", faithful}, faithful},
        {{"<reasoning>Checking", " spelling.</reasoning>\n\n", faithful}, faithful},
        {{"Thinking: the user", " wants commas.\n\nAnswer: ", faithful}, faithful},
        {{faithful}, faithful},
    };
    auto chat = client();
    Callbacks seen;
    for (const auto& [pieces, cleaned] : cases) {
        server.respond([&pieces](const json&) { return Answer::text(pieces); });
        // Asked once whole and once streamed, since the reasoning must go in both modes, even when
        // it is spread over several pieces.
        EXPECT_EQ(chat.chatCompletion("sys", user, {}, 200, 0.7, RequestPriority::user, {}), cleaned) << pieces[0];
        EXPECT_EQ(chat.chatCompletion("sys", user, seen.onDelta(), 200, 0.7, RequestPriority::user, {}), cleaned)
            << pieces[0];
    }
}

TEST_F(CloudClientTest, ChatCompletionStreamsOnlyWithADeltaCallback) {
    server.respond([](const json&) { return Answer::text({"<think>plan</think>", "Hel", "lo"}); });
    auto chat = client();
    EXPECT_EQ(chat.chatCompletion("sys", "usr", {}, 200, 0.7, RequestPriority::completion, {}), "Hello");
    Callbacks seen;
    EXPECT_EQ(chat.chatCompletion("sys", "usr", seen.onDelta(), 2000, 0.7, RequestPriority::user, {}), "Hello");
    // The deltas are passed on raw, reasoning included; only the returned text is cleaned. A
    // caller that shows deltas should replace them with the result at the end.
    EXPECT_EQ(seen.deltas, (std::vector<std::string>{"<think>plan</think>", "Hel", "lo"}));
    chat.chatCompletion("sys", "usr", {}, std::nullopt, 0.7, RequestPriority::user, {});

    const auto bodies = server.chatBodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0]["stream"], false);
    EXPECT_EQ(bodies[1]["stream"], true);
    // 600 is the least that is asked for: 200 is raised to it, 2000 passes unchanged, and a call
    // without a limit gets 600 as well.
    EXPECT_EQ(bodies[0]["max_tokens"], 600);
    EXPECT_EQ(bodies[1]["max_tokens"], 2000);
    EXPECT_EQ(bodies[2]["max_tokens"], 600);
    // Chat requests take their model from another setting than translations, which sent
    // "deepseek-chat" with the same defaults in the first test.
    EXPECT_EQ(bodies[0]["model"], "gemma4:31b");
    EXPECT_EQ(bodies[0]["temperature"], 0.7);
    EXPECT_EQ(bodies[0]["messages"][0]["content"], "sys");
    EXPECT_FALSE(bodies[0].contains("tolvex"));
}

TEST_F(CloudClientTest, ChatAnswerReportsACutOffWholeAnswer) {
    settings.cloudModel = "my-model";
    server.enqueue({Answer::text({"Half"}, "length")});
    // chatAnswer hands the cut-off text back with a flag and leaves the decision to its caller,
    // while translate halves the text or throws.
    EXPECT_EQ(client().chatAnswer("s", "u", 100, 0.1, RequestPriority::proofread, {}), (ModelAnswer{"Half", true}));
    const auto body = server.chatBodies().front();
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["model"], "my-model");
    EXPECT_EQ(body["max_tokens"], 600);
}

TEST_F(CloudClientTest, ABlankKeySendsNoAuthorization) {
    // A key of spaces counts as no key, so the header is left out rather than sent with an empty
    // token.
    settings.cloudApiKey = "  ";
    server.respond([](const json&) { return Answer::text({"fine"}); });
    EXPECT_EQ(client().chatCompletion("s", "u", {}, {}, 0.5, RequestPriority::user, {}), "fine");
    EXPECT_EQ(lastHeader("Authorization"), "");
}

TEST_F(CloudClientTest, AnAddressThatIsNoURLFailsBeforeSending) {
    settings.cloudUrl = "https://no host here";
    // The same bad address surfaces in three ways: chatCompletion throws, models returns the error
    // inside its variant, and testConnection reports a result without success.
    EXPECT_EQ(failureOf([&] { client().chatCompletion("s", "u", {}, {}, 0.5, RequestPriority::user, {}); }).key(),
              "err.invalidUrl");
    EXPECT_EQ(std::get<ModelError>(client().models(std::nullopt, std::nullopt, {})).key(), "err.invalidUrl");
    EXPECT_FALSE(client().testConnection(std::nullopt, std::nullopt, {}).success);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CloudClientTest, ModelListReadsTheIdsOfItsDataList) {
    using Models = std::vector<ModelInfo>;
    EXPECT_EQ(std::get<Models>(client().models(std::nullopt, std::nullopt, {})),
              (Models{{"fake-model", "fake-model", std::nullopt}}));
    EXPECT_EQ(lastHeader("Authorization"), "Bearer sk-test");

    // Entries without a string id are skipped one by one and do not spoil the list; only "a" is
    // left, its id doubling as its name.
    server.setModels(200, R"({"data": [{"id": "a"}, {"name": "no id"}, {"id": 5}, "x"]})");
    EXPECT_EQ(std::get<Models>(client().models(std::nullopt, std::nullopt, {})), (Models{{"a", "a", std::nullopt}}));
    // A bare array has no data list, which reads as no models rather than as an error.
    server.setModels(200, R"([{"id": "a"}])");
    EXPECT_EQ(std::get<Models>(client().models(std::nullopt, std::nullopt, {})), Models{});

    server.setModels(500, "{}");
    const auto failed = std::get<ModelError>(client().models(std::nullopt, std::nullopt, {}));
    EXPECT_EQ(failed.key(), "err.http");
    EXPECT_EQ(failed.message(), "The server answered with an error (HTTP 500).");

    const test::RefusingPort refusing;
    const auto closed = refusing.url("/v1");
    const auto unreachable = std::get<ModelError>(client().models(closed, std::nullopt, {}));
    // Checks only that there is some text, not how a refused connection is worded.
    EXPECT_FALSE(unreachable.text().empty());
}

TEST_F(CloudClientTest, ConnectionTestReportsTheStatusOrTheFailure) {
    EXPECT_EQ(client().testConnection(std::nullopt, std::nullopt, {}), (ConnectionResult{true, std::nullopt}));
    server.setModels(401, R"({"error": "no"})");
    // The result names the status alone; the error text in the body is not used.
    EXPECT_EQ(client().testConnection(std::nullopt, std::nullopt, {}), (ConnectionResult{false, "HTTP 401"}));

    const test::RefusingPort refusing;
    const auto closed = refusing.url("/v1");
    const auto unreachable = client().testConnection(closed, "key", {});
    EXPECT_FALSE(unreachable.success);
    EXPECT_FALSE(unreachable.error.value_or("").empty());
}

TEST_F(CloudClientTest, TheConfiguredKeyGoesOnlyToTheConfiguredAddress) {
    // A second server for addresses typed by the user. It needs an HTTP object of its own, because
    // the fixture's outlives the locals of this test and would keep connections open while this
    // server stops.
    FakeChatServer typed;
    HTTP typedHttp;  // closes its connections before the typed server stops
    CloudClient chat([this] { return settings; }, prompts, typedHttp);
    struct Case {
        const char* name;
        std::optional<std::string> url;
        std::optional<std::string> key;
        const FakeChatServer& reached;
        const char* authorization;
    };
    // The configured key goes along only when the address is the configured one, and a trailing
    // slash does not make it a different one. A typed address gets just the key typed with it,
    // trimmed of its spaces.
    const Case cases[] = {
        {"configured address", std::nullopt, std::nullopt, server, "Bearer sk-test"},
        {"configured address typed again", server.baseUrl() + "/", std::nullopt, server, "Bearer sk-test"},
        {"typed address", typed.baseUrl(), std::nullopt, typed, ""},
        {"typed address with its key", typed.baseUrl(), " typed-key ", typed, "Bearer typed-key"},
    };
    for (const auto& test : cases) {
        EXPECT_TRUE(chat.testConnection(test.url, test.key, {}).success) << test.name;
        EXPECT_EQ(test.reached.requests().back().header("Authorization"), test.authorization) << test.name;
        EXPECT_TRUE(std::holds_alternative<std::vector<ModelInfo>>(chat.models(test.url, test.key, {}))) << test.name;
        EXPECT_EQ(test.reached.requests().back().header("Authorization"), test.authorization) << test.name;
    }
}

// The Tolvex cloud: the address and pass come from the cloud access holder through the settings the app reads.
class TolvexCloudTest : public testing::Test {
protected:
    TolvexCloudTest() {
        // The holder gets the root address only; the settings are expected to arrive at the full
        // base address, path included.
        CloudAccess::set(cloud.rootUrl(), "pass-1");
        cloud.respond(echo);
    }

    CloudClient client(Clock& clock = Clock::real()) {
        // Builds the settings anew from the store and the presets whenever the client asks for
        // them.
        return CloudClient([this] { return ModelSettings(store, cloudPresets); }, prompts, http, clock);
    }

    FakeChatServer cloud{"/model/v1"};
    test::TempDir folder;
    SettingsStore store{
        folder / "config.json", {}, std::make_shared<MemorySecrets>(), std::make_shared<MemorySecrets>()};
    // The preset's address cannot be reached, so a request arrives at the fake server only if the
    // holder's address wins over it.
    const json cloudPresets = json::array({{{"id", "tolvex"}, {"baseUrl", "https://unused.invalid"}}});
    HTTP http;
};

TEST_F(TolvexCloudTest, SettingsComeFromTheHolder) {
    const ModelSettings settings(store, cloudPresets);
    EXPECT_EQ(settings.cloudUrl, cloud.baseUrl());
    EXPECT_EQ(settings.cloudApiKey, "pass-1");
    // Neither the preset nor the config path in the temporary folder supplies this model name.
    EXPECT_EQ(settings.cloudModel, "google/gemma-4-31b-it");
}

TEST_F(TolvexCloudTest, RetriesA503WithTheTryHeaderAfterItsWaits) {
    // Two failures use up the first two attempts; the third gets the echo.
    cloud.enqueue({Answer::failure(503, "busy"), Answer::failure(503, "busy")});
    ManualClock clock;
    auto translator = client(clock);
    // Opened on the test's thread before the task is spawned, yet the requests made on the task
    // must carry it.
    ModelFeatures::Scope feature(ModelFeature::interpreter);
    auto task = Task<std::string>::spawn(
        [&](std::stop_token stop) { return translator.translate(request("Hello."), {}, {}, stop); });
    // The waits grow from attempt to attempt: 1.5 s after the first failure, 4 s after the second.
    for (const auto wait : {1500ms, 4000ms}) {
        clock.waitForSleepers(1);
        const auto before = cloud.requests().size();
        clock.advance(wait - 1ms);
        EXPECT_EQ(cloud.requests().size(), before);
        clock.advance(1ms);
    }
    EXPECT_EQ(task.get(), "<Hello.>");

    std::vector<std::string> tries;
    for (const auto& sent : cloud.requests()) {
        tries.push_back(sent.header("X-Tolvex-Try"));
        EXPECT_EQ(sent.header("X-Tolvex-Feature"), "interpreter");
        EXPECT_EQ(sent.header("Authorization"), "Bearer pass-1");
    }
    EXPECT_EQ(tries, (std::vector<std::string>{"1/3", "2/3", "3/3"}));
}

TEST_F(TolvexCloudTest, ChatRequestsCarryTheFeatureAndTheServicePrompt) {
    auto chat = client();
    chat.chatCompletion("s", "u", {}, {}, 0.2, RequestPriority::user, {});
    // Without a scope, a chat request counts as "assist" and as the only try, because nothing
    // around it retries.
    EXPECT_EQ(cloud.requests().back().header("X-Tolvex-Feature"), "assist");
    EXPECT_EQ(cloud.requests().back().header("X-Tolvex-Try"), "1/1");
    EXPECT_FALSE(cloud.chatBodies().back().contains("tolvex"));

    const ServicePrompt prompt{"dictation", {"Tolvex"}, "", true, 12};
    {
        // The three scopes bind what the requests within this block carry; they end with the
        // block.
        ServicePrompt::Scope bound(prompt);
        ModelFeatures::Scope feature(ModelFeature::dictation);
        RequestTry::Scope attempt(RequestTry(2, 3));
        chat.chatCompletion("s", "u", {}, {}, 0.2, RequestPriority::user, {});
        EXPECT_EQ(cloud.chatBodies().back()["tolvex"], prompt.json());
        EXPECT_EQ(cloud.requests().back().header("X-Tolvex-Feature"), "dictation");
        EXPECT_EQ(cloud.requests().back().header("X-Tolvex-Try"), "2/3");
        // chatAnswer must carry the service prompt in the same way as chatCompletion.
        chat.chatAnswer("s", "u", {}, 0.2, RequestPriority::user, {});
        EXPECT_EQ(cloud.chatBodies().back()["tolvex"], prompt.json());
    }
    // Outside the block translate brings its own feature and its own count of three tries, so
    // nothing of the scopes may linger.
    chat.translate(request("Hi."), {}, {}, {});
    EXPECT_EQ(cloud.requests().back().header("X-Tolvex-Feature"), "translate");
    EXPECT_EQ(cloud.requests().back().header("X-Tolvex-Try"), "1/3");
}

}  // namespace
}  // namespace tolvex
