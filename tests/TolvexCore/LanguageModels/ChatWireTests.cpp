/*
 * Checks how a chat request is built and how its answer is read, either as a stream of server-sent
 * events or as one whole JSON body. Small helpers write the JSON of a chunk, feed it through
 * ByteLines from memory and hand back the answer, for streams together with the deltas passed on
 * along the way. Both readers remove reasoning from the answer and report whether it was cut off
 * by the length limit. They differ on unusable input: a stream without a proper end is a failure,
 * while a whole body that cannot be read gives an empty answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "LanguageModels/ChatWire.hpp"
#include "support/ByteStreams.hpp"
#include "support/ModelClientChecks.hpp"

namespace tolvex {
namespace {

using test::failureOf;

using json = nlohmann::json;

// The default of nullptr becomes a JSON null, the finish reason of a chunk that is not the last.
// The blank line at the end closes the event.
std::string content(const std::string& piece, const json& finish = nullptr) {
    return "data: " + json{{"choices", {{{"delta", {{"content", piece}}}, {"finish_reason", finish}}}}}.dump() + "\n\n";
}

// A chunk whose delta is empty, so it carries a finish reason and no text.
std::string finish(const json& reason) {
    return "data: " + json{{"choices", {{{"delta", json::object()}, {"finish_reason", reason}}}}}.dump() + "\n\n";
}

struct Streamed {
    ModelAnswer answer;
    std::vector<std::string> deltas;
};

// `sent` is the text the model was given; it decides which reasoning tags in the answer belong to
// the text. When reading throws, the deltas collected so far are lost, so tests of failures see
// only the error.
Streamed readStream(std::vector<std::string> pieces, bool failAtEnd = false, std::string_view sent = {}) {
    ByteLines lines(std::make_unique<test::Pieces>(std::move(pieces), failAtEnd));
    Streamed read;
    read.answer = readSSEAnswer(
        lines, [&](const std::string& delta) { read.deltas.push_back(delta); }, sent);
    return read;
}

ModelAnswer readWhole(const std::string& body, std::string_view sent = {}) {
    ByteLines lines(std::make_unique<test::Pieces>(std::vector<std::string>{body}));
    return readWholeAnswer(lines, sent);
}

// JSON objects compare by content, so the order of the fields does not matter, but the order of
// the messages does.
TEST(ChatRequestBody, HoldsTheTwoMessagesAndTheSamplingFields) {
    EXPECT_EQ(chatRequestBody("m", true, "sys", "usr", 0.3, 600),
              (json{{"model", "m"},
                    {"stream", true},
                    {"messages", {{{"role", "system"}, {"content", "sys"}}, {{"role", "user"}, {"content", "usr"}}}},
                    {"temperature", 0.3},
                    {"max_tokens", 600}}));
}

// Only user messages count, joined by a line break. The tag in the system message must not show up
// in the result, or a reasoning tag in an answer could pass for one the user sent.
TEST(SentText, IsTheUserMessagesOfTheBody) {
    EXPECT_EQ(sentText(chatRequestBody("m", true, "sys </think>", "usr", 0.3, 600)), "usr");
    const json turns{{"messages",
                      {{{"role", "user"}, {"content", "a"}},
                       {{"role", "assistant"}, {"content", "b"}},
                       {{"role", "user"}, {"content", "c"}}}}};
    EXPECT_EQ(sentText(turns), "a\nc");
    EXPECT_EQ(sentText(json{{"prompt", "x"}}), "");
}

// A finish reason is enough to end an answer properly without [DONE], and [DONE] alone is enough
// without any text.
TEST(ReadSSEAnswer, CollectsDeltasUntilTheBodyEnds) {
    const auto read = readStream({content("A"), content("B", "stop")});
    EXPECT_EQ(read.answer, (ModelAnswer{"AB", false}));
    EXPECT_EQ(read.deltas, (std::vector<std::string>{"A", "B"}));

    EXPECT_EQ(readStream({"data: [DONE]\n\n"}).answer, (ModelAnswer{"", false}));
}

TEST(ReadSSEAnswer, LengthFinishMarksTheAnswerTruncated) {
    EXPECT_EQ(readStream({content("cut"), finish("length"), "data: [DONE]\n\n"}).answer, (ModelAnswer{"cut", true}));
    // A later null finish reason keeps the one before.
    EXPECT_EQ(readStream({content("a", "length"), content("b")}).answer, (ModelAnswer{"ab", true}));
}

// Each piece bends the format in one way: no space after "data:", white space before it, either
// line ending, or JSON of the wrong shape. Lines that hold no usable chunk are skipped without
// ending the stream, and an empty content makes no delta. Only "x" and "y" are left.
TEST(ReadSSEAnswer, SkipsOtherLinesAndReadsEveryDataForm) {
    const auto read = readStream({
        "event: message\r\n",
        ": keep-alive comment\r\n\r\n",
        "id: 7\r\n",
        "data:" + json{{"choices", {{{"delta", {{"content", "x"}}}}}}}.dump() + "\r\n",
        "\t data: not json\r\n",
        "data: [1, 2]\n",
        "data: {\"error\": \"a string is no error object\", \"choices\": [{\"delta\": {\"content\": \"y\"}}]}\n",
        "data: {\"choices\": [{\"delta\": {\"content\": \"\"}}]}\n",
        "data:[DONE]\r\n",
    });
    EXPECT_EQ(read.answer, (ModelAnswer{"xy", false}));
    EXPECT_EQ(read.deltas, (std::vector<std::string>{"x", "y"}));
}

// A failure carries either the key of a message or the service's own text, never both in these
// rows. Bad lines are skipped one by one, so the row with nothing else fails only because no end
// was seen. An error object counts at once: the "stop" after "overloaded" does not rescue the
// answer.
TEST(ReadSSEAnswer, FailuresInsideTheStream) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::optional<std::string> key;
        std::string text;
    };
    const Case cases[] = {
        {"ends without done or finish", {content("A"), content("B")}, "err.failedMidAnswer", ""},
        {"only lines that do not parse", {"data: {oops\n", "data: nope\n"}, "err.failedMidAnswer", ""},
        {"finish reason error", {content("A"), finish("error")}, "err.failedMidAnswer", ""},
        {"error without message", {content("A"), "data: {\"error\": {\"code\": 5}}\n"}, "err.failedMidAnswer", ""},
        {"error with message",
         {content("A"), "data: {\"error\": {\"message\": \"overloaded\"}}\n", finish("stop")},
         std::nullopt,
         "overloaded"},
    };
    for (const auto& test : cases) {
        const auto error = failureOf([&] { readStream(test.pieces); });
        EXPECT_EQ(error.key(), test.key) << test.name;
        EXPECT_EQ(error.text(), test.text) << test.name;
        EXPECT_FALSE(error.transient()) << test.name;
    }
}

// Deltas are passed on as they arrive, tags included, while the answer is cleaned as a whole. That
// is why reasoning spread over two chunks is still removed, along with the blank line after it.
TEST(ReadSSEAnswer, ReasoningReachesTheDeltasButNotTheAnswer) {
    const auto read = readStream({content("<think>hm"), content("m</think>\n\n"), content("Hallo", "stop")});
    EXPECT_EQ(read.answer.text, "Hallo");
    EXPECT_EQ(read.deltas, (std::vector<std::string>{"<think>hm", "m</think>\n\n", "Hallo"}));

    // Cut off at the limit while still reasoning: nothing of it is the answer.
    EXPECT_EQ(readStream({content("<think>The user"), content(" wants", "length")}).answer, (ModelAnswer{"", true}));
}

// The sent text holds one closing tag, so one in the answer is part of the text. In "Tidy
// it.</think>" followed by the faithful text there are two, and only what comes up to the first is
// dropped; cutting at the last would lose the first half of the real answer.
TEST(ChatAnswers, KeepTheTagsOfTheSentTextAndDropTheReasoningBeforeThem) {
    const std::string sent = "in the template close the reasoning with </think> and then the model answers";
    const std::string faithful = "In the template, close the reasoning with </think>, and then the model answers.";
    const auto body = [](const std::string& text) {
        return json{{"choices", {{{"message", {{"content", text}}}, {"finish_reason", "stop"}}}}}.dump();
    };
    for (const auto& [answer, cleaned] : std::vector<std::pair<std::string, std::string>>{
             {faithful, faithful},
             {"<thinking>Tidy it.</thinking>\n" + faithful, faithful},
             {"Tidy it.</think>\n" + faithful, faithful},
         }) {
        // The same answer must come out cleaned alike from the stream and from the whole body.
        EXPECT_EQ(readStream({content(answer, "stop")}, false, sent).answer, (ModelAnswer{cleaned, false})) << answer;
        EXPECT_EQ(readWhole(body(answer), sent), (ModelAnswer{cleaned, false})) << answer;
    }
}

// Failures of the connection or of line reading keep their own type and are not turned into the
// keyed errors of a broken answer, even when text has already arrived.
TEST(ReadSSEAnswer, ConnectionFailuresAndOverlongLinesComeThroughUnchanged) {
    EXPECT_THROW(readStream({content("A")}, true), std::runtime_error);
    ByteLines endless(std::make_unique<test::Endless>());
    EXPECT_THROW(readSSEAnswer(endless, {}, {}), LineTooLong);
}

// The message content is preferred and the plain "text" field is the fallback. A body that is not
// JSON, not an object or has no choices gives an empty answer without throwing. A missing finish
// reason counts as not truncated.
TEST(ReadWholeAnswer, ReadsTheFirstChoice) {
    struct Case {
        const char* name;
        std::string body;
        ModelAnswer answer;
    };
    const Case cases[] = {
        {"message content",
         R"({"choices": [{"message": {"content": "Hi"}, "finish_reason": "stop"}, {"message": {"content": "no"}}]})",
         {"Hi", false}},
        {"text when there is no message content",
         R"({"choices": [{"text": "cut", "finish_reason": "length"}]})",
         {"cut", true}},
        {"reasoning removed", R"({"choices": [{"message": {"content": "<think>x</think> Hi"}}]})", {"Hi", false}},
        {"reasoning never closed",
         R"({"choices": [{"message": {"content": "<think>The user wants"}, "finish_reason": "length"}]})",
         {"", true}},
        {"over several lines", "{\n  \"choices\": [\n {\"message\": {\"content\": \"Hi\"}}\n ]\n}\n", {"Hi", false}},
        {"not JSON", "<html>busy</html>", {"", false}},
        {"not an object", "[1]", {"", false}},
        {"empty choices", R"({"choices": []})", {"", false}},
        {"error that is a string", R"({"error": "odd", "choices": [{"text": "Hi"}]})", {"Hi", false}},
    };
    for (const auto& test : cases) EXPECT_EQ(readWhole(test.body), test.answer) << test.name;
}

// Only an error that is an object throws. Its message is passed on as text without a key; without
// a message the key is "err.failedToAnswer", where a stream gives "err.failedMidAnswer".
TEST(ReadWholeAnswer, ErrorObjectsAreThrown) {
    const auto withMessage = failureOf([] { readWhole(R"({"error": {"message": "quota"}})"); });
    EXPECT_EQ(withMessage.key(), std::nullopt);
    EXPECT_EQ(withMessage.text(), "quota");
    EXPECT_EQ(failureOf([] { readWhole(R"({"error": {}})"); }).key(), "err.failedToAnswer");
}

}  // namespace
}  // namespace tolvex
