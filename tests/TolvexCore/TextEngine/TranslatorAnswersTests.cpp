/*
 * Scripts the model's reply to grammar and translation jobs and checks what the jobs return once
 * code fences, quotes, prefaces and repeated endings are taken off. `fixed` and `translated` each
 * queue one reply on the fixture's client and then run one job, so the reply must be queued first.
 * `translationFailure` runs `translated` and turns a thrown ModelError into its key, which lets
 * the echo checks compare plain strings.
 */
#include <gtest/gtest.h>

#include "TextEngine/Translation/JobAnswer.hpp"
#include "TolvexCore/TextEngine/AssistEngineFixture.hpp"
#include "support/RepeatedText.hpp"

namespace tolvex {
namespace {

const std::string wentHome = "i went home yesterday";
const std::string wentHomeFixed = "I went home yesterday.";

// `taken` is the text the job must return when the model answers `source` with `reply`; `name`
// only labels a failure.
struct AnswerCase {
    std::string name, source, reply, taken;
};

// Grammar and translation jobs over the prompts of the real shared data.
class TranslatorAnswers : public test::AssistEngineTest {
protected:
    TranslatorAnswers() : AssistEngineTest({}, SharedData(SharedData::resourceFile()).presets()) {}

    std::string fixed(const std::string& source, const std::string& reply) {
        client.enqueue({answer(reply)});
        return translator.fixGrammar(source);
    }

    // The last std::nullopt leaves the system prompt for the translator to fill in.
    std::string translated(const std::string& source, const std::string& reply, const std::string& target = "ru") {
        client.enqueue({answer(reply)});
        return translator.translate({source, target, std::nullopt, TranslationStyle::direct, std::nullopt});
    }

    // The key of the error that translating throws, or "(none)".
    std::string translationFailure(const std::string& source, const std::string& reply, const std::string& target) {
        try {
            translated(source, reply, target);
        } catch (const ModelError& error) {
            return error.key().value_or("(no key)");
        }
        return "(none)";
    }
};

TEST_F(TranslatorAnswers, GrammarAnswersLoseTheirWrappersAndALoopAtTheirEnd) {
    // A loop shrinks to one copy and does not vanish: 400 times "And then. " still leaves one "And
    // then." after the sentence. Repeats that the source has too are kept, so four "yes" may come
    // back as four "Yes.".
    const std::vector<AnswerCase> cases{
        {"a five-fold loop", wentHome, test::repeated(wentHomeFixed + " ", 5), wentHomeFixed},
        {"a long loop", wentHome, wentHomeFixed + " " + test::repeated("And then. ", 400),
         wentHomeFixed + " And then."},
        {"a code fence", wentHome, "```text\n" + wentHomeFixed + "\n```", wentHomeFixed},
        {"quotes", wentHome, "\"" + wentHomeFixed + "\"", wentHomeFixed},
        {"a preface", wentHome, "Here is the corrected text:\n\n" + wentHomeFixed, wentHomeFixed},
        // What the source itself holds stays.
        {"a run of the source's", "i said ha ha ha ha ha", "I said ha ha ha ha ha", "I said ha ha ha ha ha"},
        {"four copies", "yes yes yes yes", "Yes. Yes. Yes. Yes.", "Yes. Yes. Yes. Yes."},
        {"a quoted source", "\"i went home\" he said", "\"I went home,\" he said.", "\"I went home,\" he said."},
        {"a fenced source", "```\nlet x = 1\n```\nthis are code", "```\nlet x = 1\n```\nThis is code.",
         "```\nlet x = 1\n```\nThis is code."},
        {"a heading", "Notes:\nwe goes home", "Notes:\nWe go home.", "Notes:\nWe go home."},
    };
    for (const auto& test : cases) EXPECT_EQ(fixed(test.source, test.reply), test.taken) << test.name;
}

TEST_F(TranslatorAnswers, TranslationsLoseTheirWrappersAndALoopAtTheirEnd) {
    const std::string source = "We are going to the station tomorrow morning.";
    const std::string russian = "Завтра утром мы едем на вокзал.";
    // The source has no fence, quotes or preface, so each wrapper here is the model's own. The
    // quotes are « », where the grammar cases use straight ones.
    const std::vector<AnswerCase> cases{
        {"a five-fold loop", source, test::repeated(russian + " ", 5), russian},
        {"a code fence", source, "```\n" + russian + "\n```", russian},
        {"quotes", source, "«" + russian + "»", russian},
        {"a preface", source, "Here is the translation:\n" + russian, russian},
        {"plain", source, russian, russian},
    };
    for (const auto& test : cases) EXPECT_EQ(translated(test.source, test.reply), test.taken) << test.name;
}

TEST(JobAnswer, AnAnswerWithNothingToTakeAwayKeepsItsWhiteSpace) {
    // Called directly because the jobs trim their answers, which would hide this: white space goes
    // only together with a wrapper, as the quotes in the second line show.
    EXPECT_EQ(JobAnswer::cleaned("  Hallo Welt \n", "Hello world"), "  Hallo Welt \n");
    EXPECT_EQ(JobAnswer::cleaned("  \"Hallo Welt\" \n", "Hello world"), "Hallo Welt");
}

TEST_F(TranslatorAnswers, AnUntranslatedEchoIsNoTranslation) {
    const std::string source = "We are going to the station tomorrow morning.";
    EXPECT_EQ(translationFailure(source, source, "ru"), "err.untranslated");
    // Differs from the source only in white space (a line break for a space, and spaces at both
    // ends), and still counts as an echo.
    EXPECT_EQ(translationFailure(source, "  We are going to the station\ntomorrow morning. ", "uk"),
              "err.untranslated");
    EXPECT_EQ(translationFailure(source, source, "en"), "(none)");      // into its own language
    EXPECT_EQ(translationFailure("Tolvex", "Tolvex", "ru"), "(none)");  // a name, in no sure language
    EXPECT_EQ(translationFailure(source, "Завтра утром мы едем на вокзал.", "ru"), "(none)");
    // The key needs an English text, or the error would have no message to show.
    EXPECT_TRUE(SharedData(SharedData::resourceFile()).texts()["en"].contains("err.untranslated"));
}

}  // namespace
}  // namespace tolvex
