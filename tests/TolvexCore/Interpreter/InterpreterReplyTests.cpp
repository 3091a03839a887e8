/*
 * Checks how a model's free-form answer is turned into a list of translated sentences. The first
 * test covers finding the JSON object among surrounding prose, code fences and reasoning blocks,
 * and which entries of its array survive. The second covers the two flags of a sentence, whose
 * effect depends on its position in the list. Both build their input with the same small helpers
 * and call the same parser, which gives no value when there is no usable object.
 */
#include <gtest/gtest.h>

#include "Interpreter/InterpreterReply.hpp"

namespace tolvex {
namespace {

using Sentence = InterpreterReply::Sentence;

// An answer object with the given "sentences" array.
std::string answer(const std::string& sentences) { return R"({"sentences": [)" + sentences + "]}"; }

// The spaces around the source are deliberate: the expected reply holds "Hi.", so each case built
// on this pair also checks trimming.
const std::string hello = R"({"source": " Hi. ", "translation": "Привет.", "done": true})";
const InterpreterReply helloReply{{Sentence{"Hi.", "Привет.", true, false}}};

// An answer whose "sentences" sits beside a value `depth` arrays deep.
std::string nestedAnswer(int depth) {
    // The deep value stands before "sentences", so a parser reading in order has to get past it
    // first. The outer object adds one level to `depth`.
    return R"({"x": )" + std::string(depth, '[') + std::string(depth, ']') + R"(, "sentences": [)" + hello + "]}";
}

// No value and an empty reply are different results. Without a "sentences" array there is no
// value, while an array that is empty or has no usable entry gives a reply with no sentences. An
// entry needs a translation that is not blank; a missing or non-text source merely becomes empty.
TEST(InterpreterReply, ParsesTheObjectOfAnAnswerOrNothing) {
    struct Case {
        std::string answer;
        std::optional<InterpreterReply> reply;
    };
    for (const auto& [text, expected] : {
             Case{answer(hello), helloReply},
             Case{"Here it is:\n```json\n" + answer(hello) + "\n```\nHope this helps.", helloReply},
             Case{"<think>Is it {\"sentences\": []} or }?</think>\n" + answer(hello), helloReply},
             Case{"<THINK mode=\"fast\">{</Think>" + answer(hello), helloReply},
             Case{"a plan with {braces}</think>" + answer(hello), helloReply},  // the opening tag is missing
             Case{"<thinking>a {plan}</thinking>\n" + answer(hello), helloReply},
             Case{"[THINK]{[/THINK]" + answer(hello), helloReply},
             Case{"<|channel|>analysis<|message|>{x}<|end|><|start|>assistant<|channel|>final<|message|>" +
                      answer(hello),
                  helloReply},
             Case{"} and then {\"sentences\": [", std::nullopt},
             Case{"", std::nullopt},
             Case{"no object here", std::nullopt},
             Case{"{not json}", std::nullopt},
             Case{R"({"other": []})", std::nullopt},
             Case{R"({"sentences": {}})", std::nullopt},
             Case{answer(""), InterpreterReply{}},
             Case{answer(R"({"source": "a", "translation": " \n\t"}, 7, "text", null)"), InterpreterReply{}},
             Case{answer(R"({"translation": "Only this"}, {"source": 5, "translation": "Then"})"),
                  InterpreterReply{{Sentence{"", "Only this", true, false}, Sentence{"", "Then", true, false}}}},
             Case{nestedAnswer(63), helloReply},  // 64 levels with the outer object: as deep as settings may be
             Case{nestedAnswer(64), std::nullopt},
             Case{nestedAnswer(100000), std::nullopt},
             Case{"{\"sentences\": " + std::string(100000, '[') + std::string(100000, ']') + "}", std::nullopt},
         }) {
        // The deepest cases are over 200,000 characters long, so only the start of the text goes
        // into a failure message.
        EXPECT_EQ(Interpreter::parseInterpreterReply(text), expected) << text.substr(0, 80);
    }
}

// The defaults are opposite: a sentence is done unless it holds the boolean false, and continues
// nothing unless it holds the boolean true. Values such as 0, 1, null or quoted words leave the
// default. In the first case both sentences carry both flags, yet the first comes out done and the
// second does not continue.
TEST(InterpreterReply, OnlyTheLastSentenceMayBeUnfinishedAndOnlyTheFirstContinues) {
    struct Case {
        std::string sentences;
        std::vector<bool> done;
        std::vector<bool> continues;
    };
    // The extra fields are spliced in after the translation, so they must begin with a comma; an
    // empty string leaves both flags out.
    const auto sentence = [](const std::string& fields) { return R"({"translation": "x")" + fields + "}"; };
    for (const auto& [sentences, done, continues] : {
             Case{sentence(R"(, "done": false, "continues": true)") + "," +
                      sentence(R"(, "done": false, "continues": true)"),
                  {true, false},
                  {true, false}},
             Case{sentence(R"(, "done": 0)"), {true}, {false}},
             Case{sentence(R"(, "done": "false")"), {true}, {false}},
             Case{sentence(R"(, "done": null)"), {true}, {false}},
             Case{sentence(""), {true}, {false}},
             Case{sentence(R"(, "continues": "true")"), {true}, {false}},
             Case{sentence(R"(, "continues": 1)"), {true}, {false}},
         }) {
        const auto reply = Interpreter::parseInterpreterReply(answer(sentences));
        // A fatal check, because the loop below dereferences the reply.
        ASSERT_TRUE(reply) << sentences;
        std::vector<bool> doneFlags;
        std::vector<bool> continuesFlags;
        for (const Sentence& parsed : reply->sentences) {
            doneFlags.push_back(parsed.done);
            continuesFlags.push_back(parsed.continues);
        }
        // Comparing whole vectors also catches a lost or added sentence, since their lengths would
        // then differ.
        EXPECT_EQ(doneFlags, done) << sentences;
        EXPECT_EQ(continuesFlags, continues) << sentences;
    }
}

}  // namespace
}  // namespace tolvex
