/*
 * Drives the local model client against a scripted llama-server and checks both directions: the
 * requests it builds and what it makes of the replies. A test scripts `fake`, picks a model with
 * select(), calls the client, then reads back the recorded server starts and request bodies.
 * Replies given to enqueue() are used up in order, one per request, so their order has to follow
 * the client's own sequence of first try, retry, split halves and edit; replies set through on()
 * or respond() go on answering. Much of what is expected turns on whether the selected model is an
 * instruct or a plain one, as the two get different prompts, sampling values and retries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Concurrency/Task.hpp"
#include "LanguageModels/LocalLlmAnswerPrinter.hpp"
#include "LanguageModels/LocalLlmClient.hpp"
#include "LanguageModels/LocalLlmServer.hpp"
#include "LanguageModels/LocalPrompts.hpp"
#include "Localization/Localizer.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/FreePort.hpp"
#include "Settings/SharedData.hpp"
#include "Text/Utf16.hpp"
#include "support/FakeLlamaServer.hpp"
#include "support/ModelClientChecks.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

// The local model client along its whole road: the real server manager starts a stand-in llama-server (a forwarder
// in front of a scripted server inside the test), and every request goes over HTTP.
namespace tolvex {
namespace {

using test::Callbacks;
using test::failureOf;

using namespace std::chrono_literals;
using json = nlohmann::json;
using test::Chunk;
using test::FakeLlamaServer;
using test::ScriptedHttpServer;
using LlamaAnswer = FakeLlamaServer::Answer;
using Completion = FakeLlamaServer::Completion;

const std::string chatPath = "/v1/chat/completions";

// The names matter to the expected texts: the warm-up of the plain model is compared with a prompt
// that says "French", which comes from the "fr" entry here.
const Prompts localPrompts({{"formal", "Translate formally."}, {"direct", "Translate directly."}},
                           {{"en", "English"}, {"fr", "French"}, {"ru", "Russian"}});

// The id goes into the name and the file name before it is moved into the model; moving it earlier
// would leave those two to be built from a moved-from string. For "chat" the result is "Model
// chat" with the single file chat.gguf.
LocalLlmModel model(std::string id, bool instruct) {
    LocalLlmModel model;
    model.name = "Model " + id;
    model.files = {{id + ".gguf", 4, std::nullopt}};
    model.id = std::move(id);
    model.approxBytes = 1000;
    model.instruct = instruct;
    return model;
}

// "chat" (instruct) and "plain" are installed; "missing" is not; "fresh" has only the file of the retired "old"
// (not instruct) standing in for it.
LocalLlmCatalog catalog() {
    LocalLlmCatalog catalog({model("chat", true), model("plain", false), model("missing", true), model("fresh", true)});
    catalog.defaultId = "chat";
    // The last value is the retired model's own instruct flag. It differs from the flag of
    // "fresh", which is an instruct model, so a test can tell which of the two decided the form of
    // a request.
    catalog.retired = {{"old", {"old.gguf"}, 4, "fresh", false}};
    return catalog;
}

// Builds one server-sent event; the blank line at the end is what closes it, so several calls can
// be joined into one stream. The extra pair of braces after "choices" makes it an array with one
// object; with one pair less it would become a plain object. The finish reason stays null until an
// event names one such as "stop" or "length".
std::string event(const std::string& content, const json& finishReason = nullptr) {
    const json chunk{{"choices", {{{"index", 0}, {"delta", {{"content", content}}}, {"finish_reason", finishReason}}}}};
    return "data: " + chunk.dump() + "\n\n";
}

// An error without a key yields "(none)", so a comparison with an expected key fails with a
// readable text instead of throwing on an empty optional.
std::string keyOf(const ModelError& error) { return error.key().value_or("(none)"); }

json message(const std::string& role, const std::string& content) { return {{"role", role}, {"content", content}}; }

class LocalLlmClientTest : public testing::Test {
protected:
    // The body runs after the members are built, so the manager and the client exist before these
    // files do; the models count as installed only because the folder is looked at later. The four
    // bytes written agree with the 4 given for each file in model() and in the retired entry. No
    // fresh.gguf or missing.gguf is written, which is what those two models are for.
    LocalLlmClientTest() {
        for (const char* name : {"chat.gguf", "plain.gguf", "old.gguf"}) writeFile(dir / name, "GGUF");
    }

    static void writeFile(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // The client asks for its settings through settings(), and some tests run it inside a Task, so
    // both sides take the mutex. A new selection applies from the next time the client asks.
    void select(std::string id) {
        std::lock_guard lock(mutex);
        selected = std::move(id);
    }
    ModelSettings settings() {
        std::lock_guard lock(mutex);
        ModelSettings settings;
        settings.localLlmModel = selected;
        return settings;
    }

    std::vector<json> chatBodies() const { return fake.bodies(chatPath); }
    // Gives a null JSON value when no chat request has arrived, because back() on an empty vector
    // is undefined; the comparison then simply fails.
    json lastChatBody() const {
        const auto bodies = chatBodies();
        return bodies.empty() ? json() : bodies.back();
    }
    // The argument after `option` in the nth start of the server.
    std::string launchArgument(std::size_t n, const std::string& option) const {
        const auto launches = fake.launches();
        // Both odd cases come back as text that no expected path equals: "(no start)" when the
        // server was started n times or fewer, "(none)" when the option is absent or is the last
        // argument and has no value after it.
        if (launches.size() <= n) return "(no start)";
        const auto& arguments = launches[n];
        const auto found = std::find(arguments.begin(), arguments.end(), option);
        return found == arguments.end() || found + 1 == arguments.end() ? "(none)" : *(found + 1);
    }

    // Members are built in this order and destroyed in reverse. The manager reads dir.path(), the
    // server takes its program and launcher from `fake`, and the client is handed the manager, the
    // server and the capacity, so a member must stay below those its initialiser uses.
    FakeLlamaServer fake;
    test::TempDir dir;
    std::mutex mutex;
    std::string selected = "chat";  // guarded by mutex
    LocalLlmModelManager manager{catalog(), dir.path(), HttpConfiguration{}, false};
    LocalCapacity capacity;
    // The device callback answers cpu for every model, so the hardware of the machine that runs
    // the tests has no say in the start.
    LocalLlmServer server{[] { return std::int64_t{-1}; },
                          60s,
                          freePort,
                          [](const LocalLlmModel&) { return EngineDevice::cpu; },
                          {},
                          fake.program(),
                          fake.launcher()};
    LocalLlmClient client{[this] { return settings(); }, localPrompts, manager, server, HTTP::shared(), capacity};
};

// ---- Requests, readiness and warm-up

TEST_F(LocalLlmClientTest, AnInstructModelGetsSystemAndUserMessagesTheKeyAndNoSamplingExtras) {
    // The answer arrives in two pieces, a label and the translation; the expected result is
    // "Bonjour" alone, since the client strips the leading "Translation: ".
    fake.chat().enqueue({LlamaAnswer::text({"Translation: ", "Bonjour"})});
    bool delta = false;
    const auto text = client.chatCompletion("Be brief.", "Hello", [&](const std::string&) { delta = true; }, 300, 0.7,
                                            RequestPriority::user, {});

    EXPECT_EQ(text, "Bonjour");  // cleaned
    // chatCompletion() takes a delta callback but asks for a whole answer here: the body below has
    // no "stream" field, and the callback is not called.
    EXPECT_FALSE(delta);
    const auto requests = fake.requests(chatPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + server.apiKey());
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // The whole body is compared, so an extra field fails the test too. That is how the absence of
    // top_p, top_k and repeat_penalty is checked for an instruct model, whose temperature of 0.7
    // passes through unchanged.
    EXPECT_EQ(json::parse(requests[0].body), json::parse(R"({
        "messages": [{"role": "system", "content": "Be brief."}, {"role": "user", "content": "Hello"}],
        "max_tokens": 300, "temperature": 0.7, "chat_template_kwargs": {"enable_thinking": false}})"));

    ASSERT_EQ(fake.launches().size(), 1u);
    EXPECT_EQ(launchArgument(0, "-m"), (dir / "chat.gguf").string());
    EXPECT_EQ(fake.launches()[0].back(), "off");  // "--reasoning" "off" for an instruct model
    EXPECT_TRUE(server.isRunning());
    EXPECT_FALSE(server.busy());
}

// A plain model has no system role: system and user text are joined by a blank line into one user
// message, "S" and "U" becoming "S\n\nU". The caller's temperature of 0.7 gives way to the fixed
// 0.2 and its companions. An empty system text still leaves the blank line in front, as the second
// body shows.
TEST_F(LocalLlmClientTest, APlainModelGetsOnePromptAndFixedSampling) {
    select("plain");
    client.chatCompletion("S", "U", {}, 300, 0.7, RequestPriority::user, {});
    client.chatCompletion("", "U", {}, 300, 0.7, RequestPriority::user, {});

    const auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], json::parse(R"({"messages": [{"role": "user", "content": "S\n\nU"}], "max_tokens": 300,
        "temperature": 0.2, "top_p": 0.6, "top_k": 20, "repeat_penalty": 1.05})"));
    EXPECT_EQ(bodies[1]["messages"], json::array({message("user", "\n\nU")}));
    EXPECT_NE(fake.launches()[0].back(), "off");
}

// Three calls vary the arguments of completeChecked() and chatCompletion() while one instruct and
// one plain model are selected, and each body is checked right after its call.
TEST_F(LocalLlmClientTest, BodiesFollowTheModelKindHistoryPenaltyAndStreaming) {
    const std::vector<InterpreterTurn> history{{"Hi", "Salut"}};
    fake.chat().enqueue({LlamaAnswer::text({"a"}), LlamaAnswer::text({"b"}), LlamaAnswer::text({"c"})});

    // The last two arguments switch on loop watching, which makes the request a stream, and the
    // repeat penalty, which adds repeat_penalty and repeat_last_n. With no temperature given the
    // request carries 0.2. The history turn becomes a user and an assistant message between the
    // system text and the new one.
    client.completeChecked("S", "U", history, 50, std::nullopt, RequestPriority::user, true, true);
    EXPECT_EQ(lastChatBody(), json::parse(R"({
        "messages": [{"role": "system", "content": "S"}, {"role": "user", "content": "Hi"},
                     {"role": "assistant", "content": "Salut"}, {"role": "user", "content": "U"}],
        "max_tokens": 50, "temperature": 0.2, "chat_template_kwargs": {"enable_thinking": false},
        "repeat_penalty": 1.2, "repeat_last_n": 64, "stream": true})"));

    client.chatCompletion("", "U", {}, 50, 0.7, RequestPriority::user, {});
    // For an instruct model an empty system text is still sent as an empty system message; it is
    // not dropped.
    EXPECT_EQ(lastChatBody()["messages"], json::array({message("system", ""), message("user", "U")}));

    select("plain");
    // The plain model ignores both the history and the temperature of 0.9. An absent system text,
    // unlike an empty one, puts no blank line before "U". The requested penalty takes the place of
    // the model's usual 1.05, so the body holds repeat_penalty once, at 1.2.
    client.completeChecked(std::nullopt, "U", history, 50, 0.9, RequestPriority::user, false, true);
    EXPECT_EQ(lastChatBody(), json::parse(R"({"messages": [{"role": "user", "content": "U"}], "max_tokens": 50,
        "temperature": 0.2, "top_p": 0.6, "top_k": 20, "repeat_penalty": 1.2, "repeat_last_n": 64})"));
}

// The token limit sent is the caller's limit or what the prompt's length leaves for a reply,
// whichever is smaller. With no limit asked, a prompt of 1000 units leaves 7564. A limit of 300 is
// lowered to 256 behind a prompt of 16000 units, and stays 300 behind one of 100.
TEST_F(LocalLlmClientTest, ChatRequestsAskForTheReplyBudgetAtMost) {
    const struct {
        std::optional<int> maxTokens;
        std::size_t promptUnits;
        int sent;
    } cases[] = {{std::nullopt, 1000, 7564}, {300, 16000, 256}, {300, 100, 300}};
    for (const auto& c : cases) {
        const std::string prompt(c.promptUnits, 'a');
        // The length is split between the system text (10 units) and the user text (the rest).
        // Both entry points must come to the same limit, but only chatAnswer() asks for a stream.
        client.chatCompletion(prompt.substr(0, 10), prompt.substr(10), {}, c.maxTokens, 0.0, RequestPriority::user, {});
        EXPECT_EQ(lastChatBody()["max_tokens"], c.sent) << c.promptUnits;
        client.chatAnswer(prompt.substr(0, 10), prompt.substr(10), c.maxTokens, 0.0, RequestPriority::user, {});
        EXPECT_EQ(lastChatBody()["max_tokens"], c.sent) << c.promptUnits;
        EXPECT_EQ(lastChatBody()["stream"], true);
    }
}

// The selection is read again on each call, so a change of model takes effect without a new
// client. Each change here also restarts the server with another file, hence three starts for
// three requests.
TEST_F(LocalLlmClientTest, EveryRequestResolvesTheSelectedModelAfresh) {
    client.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, {});
    select("plain");
    client.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, {});
    // A retired id means its replacement, whose files are missing: the retired file loads and its flag decides.
    select("old");
    EXPECT_FALSE(client.isInstruct());
    EXPECT_TRUE(client.isReady());
    client.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, {});

    ASSERT_EQ(fake.launches().size(), 3u);
    EXPECT_EQ(launchArgument(0, "-m"), (dir / "chat.gguf").string());
    EXPECT_EQ(launchArgument(1, "-m"), (dir / "plain.gguf").string());
    EXPECT_EQ(launchArgument(2, "-m"), (dir / "old.gguf").string());
    const auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0]["messages"].size(), 2u);
    EXPECT_EQ(bodies[1]["messages"], json::array({message("user", "S\n\nU")}));
    EXPECT_EQ(bodies[2]["messages"], json::array({message("user", "S\n\nU")}));

    // The list of models names the replacement, "fresh", although the loaded file is the retired
    // one: the user sees the current model, the server gets what is on disk.
    EXPECT_EQ(std::get<std::vector<ModelInfo>>(client.models({}, {}, {})),
              (std::vector<ModelInfo>{{"Model fresh", "fresh", 1000}}));
    // The address and the key play no part for a local model; the test passes because the selected
    // model has its file.
    EXPECT_EQ(client.testConnection("http://example.invalid", "key", {}), (ConnectionResult{true, std::nullopt}));
}

// The check for the model files comes before the server is started, so a failed call leaves no
// process, no request and no open use of the server behind. The same error key comes back from
// each way of asking.
TEST_F(LocalLlmClientTest, AMissingModelFailsEveryRequestBeforeAnythingIsSent) {
    select("missing");
    EXPECT_FALSE(client.isReady());
    EXPECT_EQ(keyOf(failureOf([&] { client.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, {}); })),
              "err.localNotDownloaded");
    EXPECT_EQ(keyOf(failureOf([&] { client.chatAnswer("S", "U", 10, 0.0, RequestPriority::user, {}); })),
              "err.localNotDownloaded");
    EXPECT_EQ(keyOf(failureOf([&] {
                  client.interpretPhrase("and then", "fr", {{"We ate", "Nous avons mangé"}});
              })),
              "err.localNotDownloaded");
    Callbacks seen;
    EXPECT_EQ(keyOf(failureOf([&] {
                  client.translate({"Hello there.", "fr", std::nullopt, TranslationStyle::formal, std::nullopt},
                                   seen.onProgress(), seen.onDelta(), {});
              })),
              "err.localNotDownloaded");
    // The first progress report goes out before the model is looked up: part 1 of 1 at 0 percent.
    // No 100 percent follows, because the part then fails.
    EXPECT_EQ(seen.progress, (std::vector<ChunkProgress>{{1, 1, 0, "Hello there."}}));
    // The warm-up meets the same failure but lets nothing out; an exception here would end the
    // test.
    client.warmUp("fr");
    EXPECT_EQ(client.testConnection(std::nullopt, std::nullopt, {}),
              (ConnectionResult{false, "The local model is not downloaded"}));
    EXPECT_EQ(std::get<std::vector<ModelInfo>>(client.models({}, {}, {})),
              (std::vector<ModelInfo>{{"Model missing", "missing", 1000}}));

    EXPECT_TRUE(fake.launches().empty());
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_FALSE(server.busy());
}

// The settings still name "chat", but an empty catalogue has nothing to resolve it to. The client
// must then answer with false, an empty list or the usual error key rather than reach for a
// default model. It shares the fixture's server, which must not be started.
TEST_F(LocalLlmClientTest, WithoutAModelCatalogueEveryRequestFailsAsNotDownloaded) {
    const LocalLlmModelManager noModels({std::vector<LocalLlmModel>{}}, dir.path(), HttpConfiguration{}, false);
    LocalLlmClient bare{[this] { return settings(); }, localPrompts, noModels, server, HTTP::shared(), capacity};
    EXPECT_FALSE(bare.isReady());
    EXPECT_FALSE(bare.isInstruct());
    EXPECT_EQ(keyOf(failureOf([&] { bare.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, {}); })),
              "err.localNotDownloaded");
    EXPECT_EQ(keyOf(failureOf([&] { bare.interpretPhrase("and then", "fr", {}); })), "err.localNotDownloaded");
    EXPECT_EQ(std::get<std::vector<ModelInfo>>(bare.models({}, {}, {})), std::vector<ModelInfo>{});
    EXPECT_TRUE(fake.launches().empty());
}

// A JSON error body gives up the text of its error.message, while any other body is used whole as
// the message. Both the whole and the streamed form of the request are tried, since a stream that
// starts with an error status has to be read as an error and not as events. A 500 counts as
// lasting, so the error is not marked transient.
TEST_F(LocalLlmClientTest, AnErrorStatusBecomesErrLocalHttpWithTheServersMessage) {
    const struct {
        std::string body;
        std::string message;
    } cases[] = {{R"({"error": {"code": 500, "message": "model crashed"}})", "model crashed"},
                 {"plain failure", "plain failure"}};
    for (const auto& c : cases) {
        fake.chat().on("POST", chatPath, ScriptedHttpServer::reply(500, c.body, {}, "application/json"));
        for (bool watchLoops : {false, true}) {
            const auto error = failureOf(
                [&] { client.completeChecked("S", "U", {}, 10, 0.0, RequestPriority::user, watchLoops, false); });
            EXPECT_EQ(keyOf(error), "err.localHttp");
            EXPECT_EQ(error.params(), (TextParams{{"message", c.message}, {"status", "500"}}));
            EXPECT_FALSE(error.transient());
        }
    }
    EXPECT_FALSE(server.busy());  // the bracket closed on every error
}

// An answer holds the text, whether it was cut off and whether it looped, in that order. Broken
// JSON, no choices or a content that is not a string all give an empty answer instead of an
// exception, which leaves the decision about a retry to the caller. Reasoning that was never
// closed is no translation either, so it gives empty text even with the finish reason "stop".
TEST_F(LocalLlmClientTest, AWholeAnswerThatCannotBeReadIsEmpty) {
    const struct {
        std::string body;
        LocalLlmClient::Answer answer;
    } cases[] = {
        {"not json at all", {}},
        {R"({"choices": []})", {}},
        {R"({"choices": [{"message": {"content": 7}, "finish_reason": "stop"}]})", {}},
        {R"({"choices": [{"message": {"content": "<think>hm</think> Oui"}, "finish_reason": "length"}]})",
         {"Oui", true, false}},
        {R"({"choices": [{"message": {"content": "<think>Translate it to"}, "finish_reason": "stop"}]})", {}},
    };
    for (const auto& c : cases) {
        fake.chat().on("POST", chatPath, ScriptedHttpServer::reply(200, c.body, {}, "application/json"));
        EXPECT_EQ(client.completeChecked("S", "U", {}, 10, 0.0, RequestPriority::user, false, false), c.answer)
            << c.body;
    }
}

// The finish reason decides whether a streamed answer is complete. "length" means cut off, and so
// does a stream that ends with neither a finish reason nor [DONE], even if its text looks whole.
// [DONE] by itself is enough for a complete answer, yet it does not end the reading: "jour" after
// it still joins "Bon". Comments, broken JSON and chunks of the wrong shape are skipped.
TEST_F(LocalLlmClientTest, AStreamIsReadToItsEndAndJudgedByItsFinish) {
    const struct {
        std::string name;
        std::string events;
        LocalLlmClient::Answer answer;
    } cases[] = {
        {"data after [DONE]", event("Bon") + "data: [DONE]\n\n" + event("jour", "stop"), {"Bonjour", false, false}},
        {"stop", event("Bon") + event("jour") + event("", "stop") + "data: [DONE]\n\n", {"Bonjour", false, false}},
        {"length", event("Bon") + event("", "length") + "data: [DONE]\n\n", {"Bon", true, false}},
        {"length while reasoning",
         event("<think>The user") + event(" wants", "length") + "data: [DONE]\n\n",
         {"", true, false}},
        {"no finish, no [DONE]", event("Bon") + event("jour"), {"Bonjour", true, false}},
        {"[DONE] alone", event("Bonjour") + "data: [DONE]\n\n", {"Bonjour", false, false}},
        {"unreadable chunks", ": ping\n\ndata: {oops\n\ndata: []\n\n" + event("Oui", "stop"), {"Oui", false, false}},
    };
    for (const auto& c : cases) {
        fake.chat().on("POST", chatPath, ScriptedHttpServer::chunked(200, {Chunk{c.events}}));
        EXPECT_EQ(client.completeChecked("S", "U", {}, 10, 0.0, RequestPriority::user, true, false), c.answer)
            << c.name;
    }
}

// The user's text itself contains a closing think tag, so a faithful answer contains one as well
// and must keep it. With "German." and another such tag in front there are two, and only the part
// up to the first is reasoning; cutting at the last tag would leave just "-Tags." of the
// translation. Reasoning that is cut short before a final part yields empty text.
TEST_F(LocalLlmClientTest, AnswersLoseTheReasoningBeforeThemButKeepTheTagsOfTheUserText) {
    const std::string user = "Close the notes with </think> tags.";
    const std::string faithful = "Schliesse die Notizen mit </think>-Tags.";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"<|channel|>analysis<|message|>German.<|end|><|start|>assistant<|channel|>final<|message|>" + faithful,
         faithful},
        {"<thinking>German.</thinking>\n" + faithful, faithful},
        {"[THINK]German.[/THINK]" + faithful, faithful},
        {"<think>German.</think>" + faithful, faithful},
        {"German.</think>" + faithful, faithful},
        {"<reasoning>German.</reasoning>\n" + faithful, faithful},
        {"Reasoning: German.\nAnswer: " + faithful, faithful},
        {faithful, faithful},
        {"<|channel|>analysis<|message|>German, so", ""},
    };
    // Each text goes through both ways of reading, as one JSON answer and as a stream, and has to
    // come out the same.
    for (const auto& [text, cleaned] : cases) {
        const json whole{{"choices", {{{"message", {{"content", text}}}, {"finish_reason", "stop"}}}}};
        fake.chat().on("POST", chatPath, ScriptedHttpServer::reply(200, whole.dump(), {}, "application/json"));
        EXPECT_EQ(client.completeChecked("S", user, {}, 10, 0.0, RequestPriority::user, false, false).text, cleaned)
            << text;
        fake.chat().on("POST", chatPath, ScriptedHttpServer::chunked(200, {Chunk{event(text, "stop")}}));
        EXPECT_EQ(client.completeChecked("S", user, {}, 10, 0.0, RequestPriority::user, true, false).text, cleaned)
            << text;
    }
}

// The headers and the first piece arrive, then the connection is cut. This must not be taken for a
// short answer such as "Bon": it is an error, and a transient one, unlike the 500 statuses above,
// since asking again may work.
TEST_F(LocalLlmClientTest, AStreamWhoseConnectionDropsReadsAsALostConnection) {
    fake.chat().on("POST", chatPath,
                   ScriptedHttpServer::chunked(200, {Chunk{event("Bon")}}, ScriptedHttpServer::BodyEnd::cut));
    const auto error =
        failureOf([&] { client.completeChecked("S", "U", {}, 10, 0.0, RequestPriority::user, true, false); });
    EXPECT_NE(error.message().find(" was lost. Try again."), std::string::npos) << error.message();
    EXPECT_TRUE(error.transient());
}

TEST_F(LocalLlmClientTest, ALoopingStreamIsGivenUpAtOnce) {
    // One sentence that does not repeat comes first, then the same short one nine times, so the
    // check has to find a loop that starts in the middle of the text.
    std::string loop = event("Here we go. ");
    for (int i = 0; i < 9; ++i) loop += event("I am here. ");
    const auto never = fake.chat().gate();  // the rest of the stream would wait for the server to stop
    fake.chat().on("POST", chatPath,
                   ScriptedHttpServer::chunked(200, {Chunk{loop}, Chunk{event("never read", "stop"), 0ms, never}}));

    // The call runs in a task so that the test can wait with a limit. If the client read on to the
    // end of the stream it would hang on the closed gate, and waitFor() would report that instead
    // of blocking the test in get().
    auto task = Task<LocalLlmClient::Answer>::spawn(
        [&] { return client.completeChecked("S", "U", {}, 500, 0.0, RequestPriority::user, true, false); });
    ASSERT_TRUE(test::waitFor([&] { return task.done(); }));
    // The loop gets its own flag and is not reported as a cut-off, because the translation treats
    // the two differently: a loop is asked again with a penalty, a cut-off is split. The text read
    // so far is kept.
    const auto answer = task.get();
    EXPECT_TRUE(answer.looped);
    EXPECT_FALSE(answer.truncated);
    EXPECT_TRUE(answer.text.starts_with("Here we go. I am here."));
    EXPECT_TRUE(answer.text.ends_with("I am here."));

    auto chat =
        Task<ModelAnswer>::spawn([&] { return client.chatAnswer("S", "U", 500, 0.0, RequestPriority::user, {}); });
    ASSERT_TRUE(test::waitFor([&] { return chat.done(); }));
    EXPECT_TRUE(chat.get().truncated);  // a looped chat answer counts as cut off
}

// The warm-up sends the system prompt that interpretation uses, with a short user text and a limit
// of one token, so the server is started and the prompt is read at hardly any cost in generated
// text. A plain model gets its translation prompt instead and keeps its fixed temperature of 0.2,
// even though the instruct form uses 0.0.
TEST_F(LocalLlmClientTest, WarmUpAsksForOneTokenWithThePromptOfTheModelKind) {
    client.warmUp("fr");
    const auto system = LocalPrompts::interpretSystem("fr", localPrompts);
    EXPECT_EQ(lastChatBody(), (json{{"messages", json::array({message("system", system), message("user", "Ok.")})},
                                    {"max_tokens", 1},
                                    {"temperature", 0.0},
                                    {"chat_template_kwargs", {{"enable_thinking", false}}}}));

    select("plain");
    client.warmUp("fr");
    EXPECT_EQ(lastChatBody()["messages"],
              json::array({message("user",
                                   "Translate the following text into French. Note that you should only output the "
                                   "translated result without any additional explanation:\n\nOk.")}));
    EXPECT_EQ(lastChatBody()["max_tokens"], 1);
    EXPECT_EQ(lastChatBody()["temperature"], 0.2);
}

// Two kinds of failure are tried: a server that answers with an error and one that cannot be
// started at all. Neither may leave warmUp(), and the first is not retried, as the single request
// shows.
TEST_F(LocalLlmClientTest, WarmUpSwallowsEveryFailure) {
    fake.chat().enqueue({LlamaAnswer::failure(500, "busy")});
    client.warmUp("fr");
    EXPECT_EQ(chatBodies().size(), 1u);

    // A server that cannot start: the same error reaches a real request, the warm-up drops it.
    LocalLlmServer broken([] { return std::int64_t{-1}; }, 60s, freePort,
                          [](const LocalLlmModel&) { return EngineDevice::cpu; }, {},
                          [] { return std::optional<std::filesystem::path>(); });
    LocalLlmClient brokenClient([this] { return settings(); }, localPrompts, manager, broken, HTTP::shared(), capacity);
    brokenClient.warmUp("fr");
    // The same client then makes a real request, which proves that the warm-up above did meet an
    // error and dropped it. The failed start must also leave the server not busy.
    const auto error =
        failureOf([&] { brokenClient.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, {}); });
    EXPECT_EQ(keyOf(error), "err.helperMissing");
    EXPECT_FALSE(broken.busy());
}

// The server takes one request at a time. The gate keeps the first one open, so the second cannot
// be sent before it is cancelled, whatever its priority.
TEST_F(LocalLlmClientTest, ACallerCancelledWhileQueuedLeavesTheRunningRequestAlone) {
    const auto release = fake.chat().gate();
    fake.chat().on("POST", chatPath,
                   ScriptedHttpServer::after(
                       release, ScriptedHttpServer::reply(200, R"({"choices": [{"message": {"content": "first"}}]})",
                                                          {}, "application/json")));
    auto first = Task<std::string>::spawn(
        [&] { return client.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::completion, {}); });
    // The second call must not start before the first has reached the server; otherwise it could
    // be the one that gets through.
    ASSERT_TRUE(test::waitFor([&] { return fake.requests(chatPath).size() == 1; }));

    auto second = Task<std::string>::spawn([&](std::stop_token stop) {
        return client.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, stop);
    });
    second.cancel();
    // The cancelled call ends with CancellationError while the first is still running, and the
    // server stays busy on behalf of that first request.
    EXPECT_THROW(second.get(), CancellationError);
    EXPECT_TRUE(server.busy());

    // The gate has to open before first.get(), which would otherwise wait for an answer that is
    // being held back. The single recorded request shows that the cancelled one never went out.
    release->open();
    EXPECT_EQ(first.get(), "first");
    EXPECT_EQ(fake.requests(chatPath).size(), 1u);
    EXPECT_FALSE(server.busy());
}

// Four good answers and one failure do not yet give a median for translation; the next good answer
// does. Had the failure been counted, the median would already be there after the loop. The last
// sample comes from chatAnswer(), so both entry points feed the same figure.
TEST_F(LocalLlmClientTest, EveryAnswerButAFailureIsASpeedSample) {
    const std::string answer = "This answer is long enough to count as one speed sample.";
    for (int i = 0; i < 4; ++i) fake.chat().enqueue({LlamaAnswer::text({answer})});
    fake.chat().enqueue({LlamaAnswer::failure(500, "no")});
    for (int i = 0; i < 5; ++i) {
        // The fifth call is meant to fail, and its error is dropped so that the check after the
        // loop is reached.
        try {
            client.chatCompletion("S", "U", {}, 10, 0.0, RequestPriority::user, {});
        } catch (const ModelError&) {
        }
    }
    EXPECT_FALSE(capacity.medians().contains(CapacityStrain::Task::translation));
    fake.chat().enqueue({LlamaAnswer::text({answer})});
    client.chatAnswer("S", "U", 10, 0.0, RequestPriority::user, {});
    EXPECT_TRUE(capacity.medians().contains(CapacityStrain::Task::translation));
}

// ---- Chunked translation

TranslationRequest translation(std::string text, std::string target = "fr") {
    // The source language is fixed to "en" and the style to formal; tests vary only the text and
    // the target.
    return {std::move(text), std::move(target), "en", TranslationStyle::formal, std::nullopt};
}

// The part a request of the instruct form asks for: what follows the first blank line of its user message.
std::string lastPartOf(const json& body) {
    // Needs a user message with a blank line in it, as the instruct prompt has between its
    // instruction and the text. Only the first blank line is looked for, so a part that holds
    // blank lines of its own comes back whole.
    const auto user = body["messages"].back()["content"].get<std::string>();
    return user.substr(user.find("\n\n") + 2);
}

// White space alone ends the call before a model is asked: the result is empty, no progress or
// delta is reported and the server is not even started.
TEST_F(LocalLlmClientTest, ABlankTextIsTranslatedWithoutAnyRequest) {
    Callbacks seen;
    EXPECT_EQ(client.translate(translation(" \n\t "), seen.onProgress(), seen.onDelta(), {}), "");
    EXPECT_TRUE(seen.progress.empty());
    EXPECT_TRUE(seen.deltas.empty());
    EXPECT_TRUE(fake.launches().empty());
}

TEST_F(LocalLlmClientTest, AShortTextIsOnePartAskedInTheInstructForm) {
    fake.chat().enqueue({LlamaAnswer::text({"Bonjour à tous."})});
    Callbacks seen;
    const auto request = translation("  Hello everyone.\n");
    EXPECT_EQ(client.translate(request, seen.onProgress(), seen.onDelta(), {}), "Bonjour à tous.");
    // The part is reported twice, at 0 and at 100 percent, with its text already trimmed. The
    // prompt below is therefore built from the trimmed text and not from the request as it was
    // given.
    EXPECT_EQ(seen.progress,
              (std::vector<ChunkProgress>{{1, 1, 0, "Hello everyone."}, {1, 1, 100, "Hello everyone."}}));
    EXPECT_EQ(seen.deltas, (std::vector<std::string>{"Bonjour à tous."}));

    auto part = request;
    part.text = "Hello everyone.";
    const auto expected = localPrompts.translationPrompts(part);
    // The limit grows with the part: "Hello everyone." has 15 units, 15 * 8 / 10 gives 12, and 256
    // on top makes 268. Unlike a single chat completion, a part is streamed, so that a loop can be
    // noticed while it is being written.
    EXPECT_EQ(lastChatBody(),
              (json{{"messages", json::array({message("system", expected.system), message("user", expected.user)})},
                    {"max_tokens", 15 * 8 / 10 + 256},
                    {"temperature", 0.0},
                    {"chat_template_kwargs", {{"enable_thinking", false}}},
                    {"stream", true}}));
}

TEST_F(LocalLlmClientTest, ALongTextIsTranslatedInPartsOfAtMost3750Units) {
    // The sentence has 50 characters with its closing space, so the paragraph stops at exactly
    // 3700. One paragraph fits into a part of 3750 units and two do not, which gives three parts
    // split at the blank lines.
    std::string paragraph;
    while (paragraph.size() < 3700) paragraph += "This sentence belongs to a rather long paragraph. ";
    const auto text = paragraph + "\n\n" + paragraph + "\n\n" + paragraph;
    int asked = 0;
    // The answers are numbered in the order of the requests, so the expected text also proves that
    // the parts are asked and joined in the order of the source.
    fake.chat().respond([&](const json&) { return LlamaAnswer::text({"T" + std::to_string(++asked)}); });

    Callbacks seen;
    EXPECT_EQ(client.translate(translation(text), seen.onProgress(), seen.onDelta(), {}), "T1\n\nT2\n\nT3");
    std::vector<int> percentages;
    for (const auto& progress : seen.progress) percentages.push_back(progress.percentage);
    // Each part reports its start and its end, so the end of one and the start of the next show
    // the same number. Two thirds round up to 67.
    EXPECT_EQ(percentages, (std::vector<int>{0, 33, 33, 67, 67, 100}));
    // The blank lines between parts are handed out as deltas of their own; without them a reader
    // of the deltas would see the parts run together.
    EXPECT_EQ(seen.deltas, (std::vector<std::string>{"T1", "\n\n", "T2", "\n\n", "T3"}));
    for (const auto& body : chatBodies()) EXPECT_LE(text::utf16Length(lastPartOf(body)), 3750u);
}

// An empty answer is a valid result for a part made of punctuation, so that one is not asked
// again. A part with words gets one retry at 0.2 instead of 0.0 and without a repeat penalty,
// because nothing was repeated. A blank answer such as two spaces counts as empty, and two empty
// answers in a row are an error.
TEST_F(LocalLlmClientTest, EmptyAnswersAreAskedOnceMoreUnlessThePartHasNoWords) {
    fake.chat().enqueue({LlamaAnswer::text({})});
    EXPECT_EQ(client.translate(translation("... !!! —"), {}, {}, {}), "");
    EXPECT_EQ(chatBodies().size(), 1u);

    fake.chat().enqueue({LlamaAnswer::text({}), LlamaAnswer::text({"  "})});
    EXPECT_EQ(keyOf(failureOf([&] { client.translate(translation("Hello."), {}, {}, {}); })), "err.emptyAnswer");
    const auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[2]["temperature"], 0.2);
    EXPECT_FALSE(bodies[2].contains("repeat_penalty"));

    fake.chat().enqueue({LlamaAnswer::text({}), LlamaAnswer::text({"Bonjour."})});
    EXPECT_EQ(client.translate(translation("Hello."), {}, {}, {}), "Bonjour.");
}

// A loop first gets a retry of the same part with a raised temperature and a repeat penalty. Only
// if that fails too is the part split, here between its two sentences, and the translated halves
// are joined with a space.
TEST_F(LocalLlmClientTest, ALoopingAnswerIsAskedAgainWithAPenaltyThenSplit) {
    std::string loop;
    for (int i = 0; i < 10; ++i) loop += "I am here. ";
    const auto looping = LlamaAnswer::text({loop});
    const std::string text = "First sentence here. Second sentence here.";

    fake.chat().enqueue({looping, LlamaAnswer::text({"Deux phrases."})});
    EXPECT_EQ(client.translate(translation(text), {}, {}, {}), "Deux phrases.");
    auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["temperature"], 0.2);
    EXPECT_EQ(bodies[1]["repeat_penalty"], 1.2);
    EXPECT_EQ(bodies[1]["repeat_last_n"], 64);

    // A retry that loops or is cut off again splits the part in halves, each asked on its own.
    for (const auto& again : {looping, LlamaAnswer::text({"Deux"}, "length")}) {
        // Four requests per round: the loop, the failed retry and one for each half. The same body
        // list keeps growing over both rounds, hence the offsets from `before`.
        fake.chat().enqueue({looping, again, LlamaAnswer::text({"Un."}), LlamaAnswer::text({"Deux."})});
        const auto before = chatBodies().size();
        EXPECT_EQ(client.translate(translation(text), {}, {}, {}), "Un. Deux.");
        bodies = chatBodies();
        ASSERT_EQ(bodies.size(), before + 4);
        EXPECT_EQ(lastPartOf(bodies[before + 2]), "First sentence here.");
        EXPECT_EQ(lastPartOf(bodies[before + 3]), "Second sentence here.");
        // A half starts afresh, at temperature 0.0 and with a limit of its own: "First sentence
        // here." has 20 units, 20 * 8 / 10 gives 16, and with 256 that makes 272.
        EXPECT_EQ(bodies[before + 2]["temperature"], 0.0);
        EXPECT_EQ(bodies[before + 2]["max_tokens"], 20 * 8 / 10 + 256);
    }
}

// A cut-off answer is split straight away, without the retry that a loop gets: each request here
// asks for a shorter part than the one before. The first part still cut off at the third level
// ends the whole translation, so the other halves are never asked.
TEST_F(LocalLlmClientTest, ACutOffAnswerSplitsThePartDownToTheThirdLevel) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "Go now. ";
    fake.chat().respond([](const json&) { return LlamaAnswer::text({"Allez"}, "length"); });
    EXPECT_EQ(keyOf(failureOf([&] { client.translate(translation(words), {}, {}, {}); })), "err.localCutOff");
    const auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 4u);  // depth 0, then the first sub-part at depths 1, 2 and 3
    for (std::size_t i = 1; i < bodies.size(); ++i)
        EXPECT_LT(lastPartOf(bodies[i]).size(), lastPartOf(bodies[i - 1]).size());

    EXPECT_EQ(keyOf(failureOf([&] { client.translate(translation("Hi"), {}, {}, {}); })), "err.localCutOff");
    EXPECT_EQ(chatBodies().size(), 5u);  // a part that gives no two halves fails at once
}

// Every part of a local translation fits the model's window, so a cut-off one says the model stopped early and
// offers a retry or another model; asking for a shorter text would not help.
TEST_F(LocalLlmClientTest, ACutOffShortSentenceSaysTheModelStoppedAndNeverAsksForAShorterText) {
    fake.chat().respond(
        [](const json&) { return LlamaAnswer::text({"Je suis allé au marché ce matin pour"}, "length"); });
    const auto error = failureOf([&] {
        client.translate(translation("I went to the market this morning to buy fresh bread and milk."), {}, {}, {});
    });
    EXPECT_EQ(keyOf(error), "err.localCutOff");
    // The real texts of the application are loaded here, so the test watches the wording in both
    // languages, not just the key of the error.
    SharedData shared(SharedData::resourceFile());
    const struct {
        UILanguage language;
        const char* retry;
        const char* shorter;
    } texts[] = {{UILanguage::en, "Try again", "shorter"}, {UILanguage::ru, "Попробуйте ещё раз", "Сократите"}};
    for (const auto& [language, retry, shorter] : texts) {
        const std::string text = Localizer(shared.texts(), language)("err.localCutOff");
        EXPECT_NE(text.find(retry), std::string::npos) << text;
        EXPECT_EQ(text.find(shorter), std::string::npos) << text;
    }
    // The message carried by the error itself is the English text.
    EXPECT_EQ(error.message(), Localizer(shared.texts(), UILanguage::en)("err.localCutOff"));
}

// The answer is the English source given back for a Russian target. The one extra request repeats
// the whole user message and adds the reminder after a blank line, at 0.2 instead of 0.0.
TEST_F(LocalLlmClientTest, AnInstructAnswerInAnotherLanguageGetsOneReminder) {
    const std::string english = "We will talk about the new project tonight.";
    const auto request = translation("We will talk about the new project tonight.", "ru");
    auto part = request;
    const auto reminder = localPrompts.translationPrompts(part).user + "\n\n" +
                          localPrompts.untranslatedReminder(UntranslatedIssue::wrongLanguage, "ru");

    fake.chat().enqueue({LlamaAnswer::text({english}), LlamaAnswer::text({"Сегодня мы обсудим новый проект."})});
    EXPECT_EQ(client.translate(request, {}, {}, {}), "Сегодня мы обсудим новый проект.");
    auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["messages"].back()["content"], reminder);
    EXPECT_EQ(bodies[1]["temperature"], 0.2);

    // A reminder answer that is cut off leaves the first answer in place.
    fake.chat().enqueue({LlamaAnswer::text({english}), LlamaAnswer::text({"Сегодня"}, "length")});
    // An untranslated but complete answer is preferred to a translated fragment, so the result is
    // the English text and no third request follows.
    EXPECT_EQ(client.translate(request, {}, {}, {}), english);
    EXPECT_EQ(chatBodies().size(), 4u);
}

// The answer is in the wrong language here too, but a plain model is not reminded: its first
// answer is the result after a single request. The prompt is the one LocalPrompts::translate()
// builds, with the fixed temperature.
TEST_F(LocalLlmClientTest, APlainModelGetsItsOwnPromptAndNoReminder) {
    select("plain");
    const std::string english = "We will talk about the new project tonight.";
    fake.chat().enqueue({LlamaAnswer::text({english})});
    EXPECT_EQ(client.translate(translation("Nous parlerons du projet.", "ru"), {}, {}, {}), english);
    ASSERT_EQ(chatBodies().size(), 1u);
    EXPECT_EQ(lastChatBody()["messages"],
              json::array({message("user", LocalPrompts::translate("Nous parlerons du projet.", "ru", localPrompts))}));
    EXPECT_EQ(lastChatBody()["temperature"], 0.2);
    EXPECT_EQ(lastChatBody()["stream"], true);
}

// ---- Interpretation turns

const std::vector<InterpreterTurn> fiveTurns{
    {"One.", "Un."},
    {"Two.", "Deux."},
    {"We talked about the project.", "Nous avons parlé du projet."},
    {"It went well.", "Ça s'est bien passé."},
    {"We finished the work", "Nous avons fini le travail"},
};

// Takes the turns by value so that a braced list of selected ones can be passed straight in, and
// gives back the messages the client itself makes of them.
json historyOf(std::vector<InterpreterTurn> turns) { return LocalLlmClient::turns(turns); }

// The last of the five turns has no closing punctuation, but the phrase begins with a capital
// letter and goes through the chat endpoint as a new sentence. Two requests follow: a draft that
// sees the last three turns, and an edit that sees only the phrase and the draft. The edited text
// is the result.
TEST_F(LocalLlmClientTest, AChatTurnCarriesTheLastThreeTurnsAndItsDraftIsEdited) {
    fake.chat().enqueue({LlamaAnswer::text({"Puis nous partîmes."}), LlamaAnswer::text({"Puis nous sommes partis."})});
    const std::string phrase = "Then we left.";
    EXPECT_EQ(client.interpretPhrase(phrase, "fr", fiveTurns), "Puis nous sommes partis.");

    const auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    json messages = json::array({message("system", LocalPrompts::interpretSystem("fr", localPrompts))});
    for (const auto& turn : historyOf({fiveTurns[2], fiveTurns[3], fiveTurns[4]})) messages.push_back(turn);
    messages.push_back(message("user", phrase));
    EXPECT_EQ(bodies[0], (json{{"messages", messages},
                               {"max_tokens", LocalLlmClient::phraseLimit(phrase)},
                               {"temperature", 0.0},
                               {"chat_template_kwargs", {{"enable_thinking", false}}}}));
    EXPECT_EQ(bodies[1]["messages"],
              json::array({message("system", LocalPrompts::interpretEditSystem("fr", localPrompts)),
                           message("user", LocalPrompts::interpretEditUser(phrase, "Puis nous partîmes."))}));
    EXPECT_EQ(bodies[1]["max_tokens"], LocalLlmClient::phraseLimit(phrase));
    EXPECT_EQ(bodies[1]["temperature"], 0.0);
    EXPECT_TRUE(fake.requests("/apply-template").empty());
}

// A phrase in lower case after the unfinished last turn is treated as the rest of that sentence.
// The client has the server render the chat as a prompt, appends the translation already given for
// the first half and lets the model write on from there through /completion, so the second half
// fits the first in grammar and is not translated on its own.
TEST_F(LocalLlmClientTest, AContinuingPhraseGoesOnFromTheModelsOwnTranslation) {
    const std::string phrase = "  and then we left";
    fake.enqueueCompletions({{200, " puis nous sommes partis", "eos", {}}});
    fake.chat().enqueue({LlamaAnswer::text({"puis nous sommes partis."})});
    EXPECT_EQ(client.interpretPhrase(phrase, "fr", fiveTurns), "puis nous sommes partis.");

    const auto templates = fake.requests("/apply-template");
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].header("Authorization"), "Bearer " + server.apiKey());
    json messages = json::array({message("system", LocalPrompts::interpretSystem("fr", localPrompts))});
    // Only two turns stay as history here. The third, unfinished one moves into the user message
    // and the start of the answer.
    for (const auto& turn : historyOf({fiveTurns[2], fiveTurns[3]})) messages.push_back(turn);
    // The three spaces are the joining one and the two that the phrase itself begins with; the
    // phrase goes in untrimmed.
    messages.push_back(message("user", "We finished the work   and then we left"));
    EXPECT_EQ(json::parse(templates[0].body),
              (json{{"messages", messages}, {"chat_template_kwargs", {{"enable_thinking", false}}}}));

    const auto completions = fake.requests("/completion");
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].header("Authorization"), "Bearer " + server.apiKey());
    EXPECT_EQ(json::parse(completions[0].body),
              (json{{"prompt", FakeLlamaServer::render(messages) + "Nous avons fini le travail"},
                    {"n_predict", LocalLlmClient::phraseLimit(phrase)},
                    {"temperature", 0.0},
                    {"stop", {"<turn|>"}},
                    {"cache_prompt", true}}));

    // Only the edit went through the chat endpoint, with the phrase alone.
    const auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["messages"][1]["content"], LocalPrompts::interpretEditUser(phrase, "puis nous sommes partis"));
}

// When the continuation cannot be used, the phrase is asked as an ordinary chat turn with the last
// three turns as history, and the user notices nothing. A continuation is refused if it is cut
// off, blank or repeats the translation it was meant to go on from, and each failure of the two
// endpoints is treated the same way.
TEST_F(LocalLlmClientTest, AnUnusableContinuationFallsBackToTheChatTurn) {
    const struct {
        std::string name;
        std::optional<Completion> completion;  // none: the template fails first
        int templateStatus = 200;
        std::string templateBody{};
    } cases[] = {
        // The template stays broken once a case breaks it, so those cases come last.
        {"cut off", Completion{200, "puis nous", "limit", {}}},
        {"empty", Completion{200, "  ", "eos", {}}},
        {"echo", Completion{200, "nous avons fini le travail, puis", "eos", {}}},
        {"completion error", Completion{503, "", "eos", "busy"}},
        {"template without prompt", std::nullopt, 200, R"({"text": "x"})"},
        {"template error", std::nullopt, 500, R"({"error": {"message": "no template"}})"},
    };
    for (const auto& c : cases) {
        if (c.completion)
            fake.enqueueCompletions({*c.completion});
        else
            fake.setTemplate(c.templateStatus, c.templateBody);
        // Two chat answers are needed per case, one for the fallback draft and one for its edit.
        fake.chat().enqueue(
            {LlamaAnswer::text({"Puis nous sommes partis."}), LlamaAnswer::text({"Puis nous sommes partis."})});
        const auto before = chatBodies().size();
        EXPECT_EQ(client.interpretPhrase("and then we left", "fr", fiveTurns), "Puis nous sommes partis.") << c.name;
        const auto bodies = chatBodies();
        ASSERT_EQ(bodies.size(), before + 2) << c.name;
        // One system message, two messages for each of the three turns and the phrase make eight.
        EXPECT_EQ(bodies[before]["messages"].size(), 8u) << c.name;  // system, three turns, the phrase
        EXPECT_EQ(bodies[before]["messages"].back()["content"], "and then we left") << c.name;
    }
    // Four cases reach /completion, the one answered with 503 included. The two template cases
    // stop before it, since there is no prompt to send.
    EXPECT_EQ(fake.requests("/completion").size(), 4u);
}

// The retry drops the history. With a turn of context that already changes the prompt, so the
// temperature stays at 0.0. Without context the messages would be the same as before, so the retry
// is varied by a temperature of 0.2 and the repeat penalty. Either way the limit is 512 tokens,
// and the draft it gives is edited as usual.
TEST_F(LocalLlmClientTest, ACutOffChatAnswerIsRetriedWithoutHistory) {
    const struct {
        std::vector<InterpreterTurn> context;
        double temperature;
        bool penalized;
    } cases[] = {{{}, 0.2, true}, {{fiveTurns[0]}, 0.0, false}};
    for (const auto& c : cases) {
        fake.chat().enqueue({LlamaAnswer::text({"Nous sommes"}, "length"), LlamaAnswer::text({"Nous sommes partis."}),
                             LlamaAnswer::text({"Nous sommes partis."})});
        const auto before = chatBodies().size();
        EXPECT_EQ(client.interpretPhrase("We left.", "fr", c.context), "Nous sommes partis.");
        const auto bodies = chatBodies();
        ASSERT_EQ(bodies.size(), before + 3);
        const auto& retry = bodies[before + 1];
        EXPECT_EQ(retry["messages"].size(), 2u);  // no history
        EXPECT_EQ(retry["max_tokens"], 512);
        EXPECT_EQ(retry["temperature"], c.temperature);
        EXPECT_EQ(retry.contains("repeat_penalty"), c.penalized);
        EXPECT_EQ(retry.contains("repeat_last_n"), c.penalized);
        EXPECT_EQ(bodies[before + 2]["messages"][1]["content"],
                  LocalPrompts::interpretEditUser("We left.", "Nous sommes partis."));
    }
}

// The first draft equals the translation of an earlier turn, which makes it suspect, so it is
// asked again without history. The phrase may rightly have that translation, though: when the
// retry brings nothing, the complete first draft is kept and goes on to the edit.
TEST_F(LocalLlmClientTest, AnEchoOfTheContextIsRetriedAndAnEmptyRetryKeepsTheFirstDraft) {
    fake.chat().enqueue({LlamaAnswer::text({"Nous avons parlé du projet."}), LlamaAnswer::text({}),
                         LlamaAnswer::text({"Nous avons parlé du projet."})});
    EXPECT_EQ(client.interpretPhrase("We talked.", "fr", fiveTurns), "Nous avons parlé du projet.");
    const auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[1]["temperature"], 0.0);
    EXPECT_FALSE(bodies[1].contains("repeat_penalty"));
    EXPECT_EQ(bodies[2]["messages"][1]["content"],
              LocalPrompts::interpretEditUser("We talked.", "Nous avons parlé du projet."));
}

TEST_F(LocalLlmClientTest, AnEmptyChatAnswerIsAskedOnceMoreAndAnEmptyRetryIsTheResultWithoutAnEdit) {
    fake.chat().enqueue({LlamaAnswer::text({}), LlamaAnswer::text({})});
    // Two empty answers give an empty result and not an error, unlike in a chunked translation.
    // There is no draft, so no edit is sent: two requests in all.
    EXPECT_EQ(client.interpretPhrase("Hmm.", "fr", fiveTurns), "");
    auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["messages"].size(), 2u);  // the retry goes without history

    fake.chat().enqueue({LlamaAnswer::text({}), LlamaAnswer::text({"Nous sommes partis."}),
                         LlamaAnswer::text({"Nous sommes partis."})});
    EXPECT_EQ(client.interpretPhrase("We left.", "fr", {}), "Nous sommes partis.");
    bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[3]["temperature"], 0.2);  // without context the retry samples and penalises repeats
    EXPECT_TRUE(bodies[3].contains("repeat_penalty"));
    EXPECT_EQ(bodies[4]["messages"][1]["content"], LocalPrompts::interpretEditUser("We left.", "Nous sommes partis."));
}

// A cut-off draft is never shown, neither the first nor the second, even if the other answer was
// empty. The echo case marks the limit of the rule above it: an empty retry brings the echoed
// draft back, but a cut-off retry makes the whole phrase fail.
TEST_F(LocalLlmClientTest, ATranslationCutOffTwiceIsNoTranslation) {
    const struct {
        const char* name;
        std::vector<InterpreterTurn> context;
        Answer first, retry;
    } cases[] = {
        {"cut off, then cut off",
         {},
         LlamaAnswer::text({"Wir fahren"}, "length"),
         LlamaAnswer::text({"Wir fahren morgen"}, "length")},
        {"cut off, then empty", {}, LlamaAnswer::text({"Wir fahren morgen"}, "length"), LlamaAnswer::text({})},
        {"with context: cut off, then empty",
         {fiveTurns[0]},
         LlamaAnswer::text({"Wir fahren"}, "length"),
         LlamaAnswer::text({})},
        {"empty, then cut off", {}, LlamaAnswer::text({}), LlamaAnswer::text({"Wir fahren"}, "length")},
        {"an echo, then cut off", fiveTurns, LlamaAnswer::text({"Nous avons parlé du projet."}),
         LlamaAnswer::text({"Wir fahren"}, "length")},
    };
    for (const auto& c : cases) {
        fake.chat().enqueue({c.first, c.retry});
        const auto before = chatBodies().size();
        EXPECT_EQ(keyOf(failureOf([&] { client.interpretPhrase("We leave tomorrow at nine.", "de", c.context); })),
                  "err.localCutOff")
            << c.name;
        EXPECT_EQ(chatBodies().size(), before + 2) << c.name;  // no edit of a cut-off draft
    }
}

// The edit may improve a draft but not endanger it, so an error, a cut-off or an unfit edit gives
// back the draft without a word to the caller. The draft has 20 characters and the refused long
// edit 52; the accepted one is of like length and still a question.
TEST_F(LocalLlmClientTest, TheDraftStaysWhenTheEditFailsOrIsRefused) {
    const std::string draft = "Vous venez ce soir ?";
    const Answer edits[] = {
        LlamaAnswer::failure(500, "boom"), LlamaAnswer::text({"Vous venez ce soir."}),  // no longer a question
        LlamaAnswer::text({"Vous venez ce"}, "length"),                                 // cut off
        LlamaAnswer::text({"Est-ce que vous venez ce soir, chers amis et amies ?"}),    // too long
    };
    for (const auto& edit : edits) {
        fake.chat().enqueue({LlamaAnswer::text({draft}), edit});
        EXPECT_EQ(client.interpretPhrase("Are you coming tonight?", "fr", {}), draft);
    }
    fake.chat().enqueue({LlamaAnswer::text({draft}), LlamaAnswer::text({"Venez-vous ce soir ?"})});
    EXPECT_EQ(client.interpretPhrase("Are you coming tonight?", "fr", {}), "Venez-vous ce soir ?");
}

// A plain model gets no turns, only the earlier translations as background inside its single
// prompt. An answer that begins with one of them is asked once more with the bare translation
// prompt, which has no background left to copy. An empty retry is the result here, whereas an
// instruct model would fall back on its first draft.
TEST_F(LocalLlmClientTest, APlainModelGetsTheBackgroundPromptAndOneRetryForAnEcho) {
    select("plain");
    const std::vector<InterpreterTurn> context{fiveTurns[1], fiveTurns[2]};
    const std::vector<std::string> background{"Deux.", "Nous avons parlé du projet."};

    fake.chat().enqueue({LlamaAnswer::text({"Nous avons parlé du projet. Ensuite"}), LlamaAnswer::text({})});
    EXPECT_EQ(client.interpretPhrase("and then", "fr", context), "");
    auto bodies = chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(
        bodies[0],
        (json{{"messages",
               json::array({message("user", LocalPrompts::interpret("and then", "fr", background, localPrompts))})},
              {"max_tokens", 512},
              {"temperature", 0.2},
              {"top_p", 0.6},
              {"top_k", 20},
              {"repeat_penalty", 1.05}}));
    EXPECT_EQ(bodies[1]["messages"][0]["content"], LocalPrompts::translate("and then", "fr", localPrompts));

    // A cut-off plain answer is no translation; there is no edit.
    fake.chat().enqueue({LlamaAnswer::text({"et puis"}, "length")});
    EXPECT_EQ(keyOf(failureOf([&] { client.interpretPhrase("and then", "fr", context); })), "err.localCutOff");
    EXPECT_EQ(chatBodies().size(), 3u);
    // The context ends in a finished sentence, and the plain model does not use the continuation
    // in this test: the template endpoint stays untouched.
    EXPECT_TRUE(fake.requests("/apply-template").empty());
}

}  // namespace
}  // namespace tolvex
