/*
 * Checks how interpreter sentences and transcripts are read from JSON, written back and compared.
 * Table rows pair a JSON text with the value it should give, or with an empty optional where
 * decoding should fail. One fixture sentence is the expected value in many rows, and a helper
 * derives its variants from a copy. Whatever decodes is encoded again, so reading and writing are
 * held to the same form.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Interpreter/InterpreterTranscript.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// Values go by position: id, source, translation, rev, done, joins. The JSON texts in the tests
// below spell out the same values, so a change here has to be made there too.
const InterpretedSentence helloSentence{3, "Hello there.", "Привет.", 2, true, std::nullopt};

// Decodes `text`, or gives nothing when the decode throws.
template <typename Record>
std::optional<Record> decoded(const std::string& text) {
    // The library's parse, type and range errors all derive from json::exception and count as a
    // failed decode; another kind of exception escapes and fails the test.
    try {
        return json::parse(text).get<Record>();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

InterpretedSentence joining(std::optional<bool> joins) {
    InterpretedSentence copy = helloSentence;
    copy.joins = joins;
    return copy;
}

TEST(InterpreterTranscript, SentencesDecodeFromTheirJsonFormOrFail) {
    const std::string fields = R"("id": 3, "source": "Hello there.", "translation": "Привет.", "done": true)";
    struct Case {
        std::string text;
        std::optional<InterpretedSentence> sentence;
        const char* encoded;  // what the decoded sentence encodes back to; none when it is the text itself
    };
    // The library's plain conversion to a signed 64-bit integer would cut 2.5 to 2 and wrap
    // 9223372036854775808, one above the largest value, so these rows demand stricter decoding. A
    // null "joins" and unknown keys are accepted but not written back, which is why those rows
    // carry a separate encoded text.
    for (const auto& [text, expected, encoded] : {
             Case{"{" + fields + R"(, "rev": 2})", helloSentence, nullptr},
             Case{"{" + fields + R"(, "rev": 2, "joins": null})", helloSentence,
                  R"({"done":true,"id":3,"rev":2,"source":"Hello there.","translation":"Привет."})"},
             Case{"{" + fields + R"(, "rev": 2, "joins": false})", joining(false), nullptr},
             Case{"{" + fields + R"(, "rev": 2, "joins": true})", joining(true), nullptr},
             Case{"{" + fields + R"(, "rev": 2, "speaker": "B", "from": {"x": 1}})", helloSentence,
                  R"({"done":true,"id":3,"rev":2,"source":"Hello there.","translation":"Привет."})"},
             Case{"{" + fields + "}", std::nullopt, nullptr},                                 // no "rev"
             Case{"{" + fields + R"(, "rev": 2.5})", std::nullopt, nullptr},                  // a fraction
             Case{"{" + fields + R"(, "rev": true})", std::nullopt, nullptr},                 // a flag
             Case{"{" + fields + R"(, "rev": 2, "joins": 1})", std::nullopt, nullptr},        // a number for a flag
             Case{"{" + fields + R"(, "rev": 9223372036854775808})", std::nullopt, nullptr},  // beyond 64 bits
             Case{R"({"id": "3", "source": "a", "translation": "b", "rev": 0, "done": true})", std::nullopt, nullptr},
             Case{R"({"id": 3, "source": "a", "translation": "b", "rev": 0, "done": 1})", std::nullopt, nullptr},
             Case{R"({"id": 3, "source": null, "translation": "b", "rev": 0, "done": true})", std::nullopt, nullptr},
             Case{"[]", std::nullopt, nullptr},
         }) {
        const auto result = decoded<InterpretedSentence>(text);
        EXPECT_EQ(result, expected) << text;
        if (result) {
            // Parsed values are compared instead of strings, so key order and spacing don't
            // matter.
            EXPECT_EQ(json(*result), json::parse(encoded ? encoded : text)) << text;
        }
    }
}

TEST(InterpreterTranscript, AbsentAndFalseJoinsAreDifferentValues) {
    EXPECT_NE(joining(false), joining(std::nullopt));
    EXPECT_EQ(joining(std::nullopt), helloSentence);
    // nextId takes part in equality: the sentences are the same and only 4 and 5 differ. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_NE((InterpreterTranscript{{helloSentence}, {}, 4}), (InterpreterTranscript{{helloSentence}, {}, 5}));
}

TEST(InterpreterTranscript, TranscriptsDecodeWholeOrNotAtAll) {
    const std::string good = R"({"id": 3, "source": "Hello there.", "translation": "Привет.", "rev": 2, "done": true})";
    const std::string open = R"({"id": 4, "source": "and", "translation": "и", "rev": 0, "done": false})";
    const std::string noRev = R"({"id": 5, "source": "a", "translation": "b", "done": true})";
    const InterpretedSentence openSentence{4, "and", "и", 0, false, std::nullopt};
    struct Case {
        std::string text;
        std::optional<InterpreterTranscript> transcript;
    };
    // One bad sentence in either list, such as the one without "rev" or the bare 7, rejects the
    // whole transcript instead of being skipped. Unknown keys such as "all" are ignored.
    for (const auto& [text, expected] : {
             Case{R"({"final": [], "open": [], "nextId": 1})", InterpreterTranscript{}},
             Case{R"({"final": [)" + good + R"(], "open": [)" + open + R"(], "nextId": 5, "all": [], "x": 1})",
                  InterpreterTranscript{{helloSentence}, {openSentence}, 5}},
             Case{R"({"final": [)" + good + R"(], "open": [)" + noRev + R"(], "nextId": 6})", std::nullopt},
             Case{R"({"final": [)" + good + R"(, 7], "open": [], "nextId": 6})", std::nullopt},
             Case{R"({"final": [], "open": [], "nextId": 1.5})", std::nullopt},
             Case{R"({"final": [], "nextId": 1})", std::nullopt},
             Case{R"({"final": {}, "open": [], "nextId": 1})", std::nullopt},
         }) {
        const auto result = decoded<InterpreterTranscript>(text);
        EXPECT_EQ(result, expected) << text;
        if (result) {
            // The round trip compares records, not JSON, so the extra keys in a row's text play no
            // part.
            EXPECT_EQ(decoded<InterpreterTranscript>(json(*result).dump()), result) << text;
        }
    }
    EXPECT_EQ(json(InterpreterTranscript{}), json::parse(R"({"final": [], "open": [], "nextId": 1})"));
}

TEST(InterpreterTranscript, AllIsFinalThenOpen) {
    const InterpretedSentence later{4, "and", "и", 0, false, std::nullopt};
    EXPECT_EQ((InterpreterTranscript{{helloSentence}, {later}, 5}.all()), (std::vector{helloSentence, later}));
}

}  // namespace
}  // namespace tolvex
