/*
 * Checks how queued sentences become calls to a voice: which voice is asked, with which text,
 * language, rate and settings, and what happens when it fails or is late. Sentences go in through
 * enqueue, a scripted voice records its calls and gives the prepared answers in order, and a
 * helper stands for the player. Playback moves on when a test calls helperEnds and lets time pass,
 * so settle, helperEnds and pass have to come in that order. Tests with a table of cases call
 * build before each row, since they count calls from zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Interpreter/InterpreterModels.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"

namespace tolvex::test {
namespace {

class SpeechSynthesis : public SpeechFixture {
protected:
    // The cloud voice: sentences are spoken whole and batched while one plays.
    void extraQuality() { settings(InterpreterModels::patch(true, true)); }

    std::vector<std::string> kinds() const {
        std::vector<std::string> kinds;
        for (const auto& call : voices.calls()) kinds.push_back(call.kind);
        return kinds;
    }

    // The ids still waiting in the queue; a sentence already taken for synthesis is not among
    // them.
    std::vector<int> queuedIds() const {
        std::vector<int> ids;
        for (const auto& entry : speech->queue()) ids.push_back(entry.id);
        return ids;
    }
};

struct SpeechBatchCase {
    std::vector<std::pair<std::string, std::string>> behind;  // text and language of the sentences behind the first
    std::vector<std::string> secondCall;                      // the texts of the voice's second call
    std::string why;
};

TEST_F(SpeechSynthesis, WhileASentencePlaysTheCloudVoiceSaysTheNextOnesTogether) {
    // Longer than the 600 characters a batch may hold, so it tests the limit from both sides:
    // behind "Two." it would make 704 and is left for later, while at the front it is still said,
    // but with nothing added.
    const std::string long700(700, 'a');
    for (const auto& [behind, secondCall, why] : {
             SpeechBatchCase{{{"Two.", "en"}, {"Three.", "en"}}, {"Two.", "Three."}, "two of one language"},
             SpeechBatchCase{{{"Two.", "en"}, {"Three.", "en"}, {"Four.", "en"}, {"Five.", "en"}},
                             {"Two.", "Three.", "Four."},
                             "at most three"},
             SpeechBatchCase{{{"Two.", "en"}, {"Drei.", "de"}}, {"Two."}, "another language stops it"},
             SpeechBatchCase{{{"Two.", "en"}, {long700, "en"}}, {"Two."}, "600 characters at most"},
             SpeechBatchCase{{{long700, "en"}, {"Three.", "en"}}, {long700}, "a long first goes alone"},
         }) {
        build();
        extraQuality();
        speech->enqueue(1, "One.", "en");
        // The first sentence has id 1, so the ones behind it start at 2.
        for (std::size_t i = 0; i < behind.size(); ++i)
            speech->enqueue(static_cast<int>(i) + 2, behind[i].first, behind[i].second);
        settle();
        const auto calls = voices.calls();
        // Two calls although nothing has ended yet: the first for the sentence that plays, the
        // second made ahead during it.
        ASSERT_EQ(calls.size(), 2u) << why;
        EXPECT_EQ(calls[0].kind, "cloud") << why << ": the first after silence is said alone";
        EXPECT_EQ(calls[0].texts, std::vector<std::string>{"One."}) << why;
        EXPECT_EQ(calls[1].kind, secondCall.size() > 1 ? "many" : "cloud") << why;
        EXPECT_EQ(calls[1].texts, secondCall) << why;
        EXPECT_EQ(calls[1].feature, ModelFeature::interpreter) << why;
        // The first sound of the batch is the next to play and is not counted here; the rest wait
        // in saidAhead. A batch of three leaves two, a single sentence none.
        EXPECT_EQ(speech->saidAhead().size(), secondCall.size() - 1) << why;
        // The second sentence was synthesised during the first: it plays at the end without asking the voice again.
        helperEnds();
        pass(300ms);
        EXPECT_EQ(started, (std::vector<int>{1, 2})) << why;
        // After a batch the sentence behind the second is already synthesised, so the count stays
        // at 2. After a single sentence the one behind it still has to be asked for, which makes
        // 3.
        EXPECT_EQ(voices.calls().size(), secondCall.size() > 1 ? 2u : 3u) << why;
    }
}

TEST_F(SpeechSynthesis, ABatchSaidAheadPlaysInOrderWithoutAskingAgain) {
    extraQuality();
    for (int id = 1; id <= 3; ++id) speech->enqueue(id, "Sentence " + std::to_string(id) + ".", "en");
    settle();
    for (int played = 1; played <= 3; ++played) {
        // Each end starts exactly one more sound. It is an ASSERT because the next helperEnds
        // needs a sound that plays.
        ASSERT_EQ(helper->plays.size(), static_cast<std::size_t>(played));
        helperEnds();
        pass(300ms);
    }
    EXPECT_EQ(kinds(), (std::vector<std::string>{"cloud", "many"}));
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(speech->working());
}

// The scripted answer to the batch, and the chainBefore that the call after it must carry.
struct SpeechFallbackCase {
    SpeechTestAnswer batch;
    int chainBefore;
    std::string why;
};

TEST_F(SpeechSynthesis, ABatchThatFailsLeavesTheOthersWaitingAndSaysTheFirstAlone) {
    for (const auto& [batch, chainBefore, why] : {
             // Two sounds cannot be matched to three texts, so none of them is used.
             SpeechFallbackCase{{{1000, 1000}}, 0, "two sounds for three sentences"},
             SpeechFallbackCase{{{}, {}, false, 0, true}, 0, "no sounds"},
             SpeechFallbackCase{{{}, {}, true, 2}, 2, "refused after two tries"},
             SpeechFallbackCase{{{}, {}, true, 0}, 0, "failed before sending"},
         }) {
        build();
        extraQuality();
        // The plain answer serves sentence 1, which is said alone; the failing one then meets the
        // batch of sentences 2, 3 and 4.
        voices.script({SpeechTestAnswer{}, batch});
        testing::internal::CaptureStdout();
        for (int id = 1; id <= 4; ++id) speech->enqueue(id, "Sentence " + std::to_string(id) + ".", "en");
        settle();
        // Fetched before the first ASSERT, which may leave the test: gtest allows one stdout
        // capture at a time, and one left open would break the next.
        const std::string output = testing::internal::GetCapturedStdout();
        const auto calls = voices.calls();
        ASSERT_EQ(calls.size(), 3u) << why;
        EXPECT_EQ(calls[1].kind, "many") << why;
        EXPECT_EQ(calls[2].kind, "cloud") << why;
        EXPECT_EQ(calls[2].texts, std::vector<std::string>{"Sentence 2."}) << why;
        // Tries spent on the batch count on into the single call: the batch refused after 2 tries
        // gives 2 here, while one that failed before sending gives 0.
        EXPECT_EQ(calls[2].chainBefore, chainBefore) << why;
        EXPECT_EQ(calls[2].chainAfter, 0) << why;
        // Sentence 2 has been taken out to be said alone; 3 and 4 keep their order and can be
        // batched again later.
        EXPECT_EQ(queuedIds(), (std::vector<int>{3, 4})) << why;
        EXPECT_TRUE(speech->saidAhead().empty()) << why;
        // Only an answer that fails is reported. A wrong number of sounds, or none, leads to the
        // same fallback without a line in the output.
        EXPECT_EQ(output.find("[interpreter] speech synthesis failed: ") != std::string::npos, batch.fails) << why;
    }
}

TEST_F(SpeechSynthesis, ThePiecesOfASentenceKeepTheRateOfTheFirst) {
    speech->saysPieces = true;
    // The first piece is said while the rest of the sentence waits; meanwhile a long sentence arrives.
    voices.script({SpeechTestAnswer{{1000}, 1s}});
    speech->enqueue(1,
                    "First of all, when we arrived at the old station on the hill, the train had already left the "
                    "platform, and nobody on the square could tell us when the next one would come.",
                    "en");
    settle();
    // 300 more characters without punctuation. Were the rate worked out anew for each piece, this
    // backlog would speed up the rest of the first sentence.
    std::string unbroken;
    for (int word = 0; word < 60; ++word) unbroken += "word ";
    speech->enqueue(2, unbroken, "en");
    pass(1s);
    // Three ends take playback through the pieces of the first sentence, so that the second is
    // asked for as well.
    for (int played = 0; played < 3; ++played) {
        helperEnds();
        pass(300ms);
    }
    std::vector<double> speeds;
    for (const auto& call : voices.calls()) speeds.push_back(call.rate);
    ASSERT_EQ(speeds.size(), 4u);
    // At the starting speed of 14 characters a second, 169 characters take about 12.1 s, which
    // raises the rate by the factor 1.1. The 1.05 is applied on top of every rate, also when
    // nothing waits.
    EXPECT_DOUBLE_EQ(speeds[0], 1.1 * 1.05) << "169 characters waiting: 12 seconds";
    EXPECT_DOUBLE_EQ(speeds[1], speeds[0]);
    EXPECT_DOUBLE_EQ(speeds[2], speeds[0]);
    EXPECT_DOUBLE_EQ(speeds[3], 1.2 * 1.05) << "the next sentence adapts again";
}

// One synthesis of chars characters lasting seconds at the set rate, and the characters per second
// the speech object assumes afterwards.
struct SpeechLearnCase {
    int chars;
    double seconds;
    double rate;
    double learnt;
};

TEST_F(SpeechSynthesis, EachSynthesisTeachesTheSpeedOfTheVoice) {
    for (const auto& [chars, seconds, rate, learnt] : {
             // 210 characters in 10 s are 21 a second; three tenths of that and seven tenths of
             // the old 14 give 6.3 + 9.8 = 16.1. At rate 1.5 the same sound means 21 / 1.5 = 14 at
             // normal speed, so nothing changes. The last two rows are too short, in text or in
             // sound, to be learnt from: 210 characters in 0.3 s would count as 700 a second.
             SpeechLearnCase{210, 10, 1, 16.1},
             SpeechLearnCase{210, 10, 1.5, 14},
             SpeechLearnCase{19, 10, 1, 14},
             SpeechLearnCase{210, 0.3, 1, 14},
         }) {
        build();
        settings({{"interpreterTtsRate", rate}});
        voices.script({SpeechTestAnswer{{seconds * 1000}}});
        speech->enqueue(1, std::string(chars, 'a'), "en");
        settle();
        ASSERT_EQ(voices.calls().size(), 1u);
        EXPECT_NEAR(speech->charsPerSecond(), learnt, 1e-9) << chars << " in " << seconds << " s at " << rate;
    }
}

TEST_F(SpeechSynthesis, TheLocalVoiceIsAskedWithTheSettingsOfTheInterpreter) {
    settings({{"interpreterTtsRate", 1.2}, {"interpreterTtsVoice", "supertonic:M3"}});
    speech->enqueue(1, "Hello there.", "EN-us");
    settle();
    const auto calls = voices.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "local");
    EXPECT_EQ(calls[0].texts, std::vector<std::string>{"Hello there."});
    // The region is cut off and the case lowered for the voice.
    EXPECT_EQ(calls[0].lang, "en");
    EXPECT_EQ(calls[0].voice, "supertonic:M3");
    // The set 1.2 times the constant 1.05.
    EXPECT_DOUBLE_EQ(calls[0].rate, 1.26);
    // With no gap set the pause is 0.25 s and the steps are 8.
    EXPECT_DOUBLE_EQ(calls[0].pause, 0.25);
    EXPECT_EQ(calls[0].steps, 8);
    // The local voice carries no model feature; calls to the cloud voice are marked with the
    // interpreter's.
    EXPECT_FALSE(calls[0].feature);
}

struct SpeechSettingsCase {
    SettingsMap values;
    std::string voice;
    double pause;
    int steps;
};

TEST_F(SpeechSynthesis, VoicePauseAndStepsComeFromTheSettingsWithinTheirLimits) {
    for (const auto& [values, voice, pause, steps] : {
             // The gap is set in milliseconds and handed over in seconds, kept within 0 to 2: 5000
             // becomes 2 and -5 becomes 0. Steps stay within 2 to 12. A voice without its
             // "supertonic:" prefix is not accepted and gives way to F1, and null steps count as
             // unset, which gives 8.
             SpeechSettingsCase{{{"interpreterTtsGapMs", 5000}, {"interpreterTtsSteps", 30}}, "supertonic:F1", 2, 12},
             SpeechSettingsCase{{{"interpreterTtsGapMs", -5}, {"interpreterTtsSteps", 1}}, "supertonic:F1", 0, 2},
             SpeechSettingsCase{
                 {{"interpreterTtsVoice", "m3"}, {"interpreterTtsGapMs", 400}, {"interpreterTtsSteps", nullptr}},
                 "supertonic:F1",
                 0.4,
                 8},
         }) {
        build();
        settings(values);
        speech->enqueue(1, "Hello there.", "en");
        settle();
        const auto calls = voices.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].voice, voice);
        EXPECT_DOUBLE_EQ(calls[0].pause, pause);
        EXPECT_EQ(calls[0].steps, steps);
    }
}

// installed and marker tell whether the voice model and the watermark model are there; extra
// switches to the cloud voice.
struct SpeechSilentCase {
    std::string lang;
    bool installed;
    bool marker;
    bool extra;
    std::string why;
};

TEST_F(SpeechSynthesis, RussianAndUkrainianNumbersAreSaidAsWords) {
    for (const auto& [lang, text] :
         {std::pair<std::string, std::string>{"ru-RU", "Это было в 2024 году."}, {"uk", "Це було у 2024 році."}}) {
        build();
        speech->enqueue(1, text, lang);
        settle();
        const auto calls = voices.calls();
        ASSERT_EQ(calls.size(), 1u) << lang;
        const std::string said = calls[0].texts.at(0);
        // The digits must be gone. The text must also have grown in bytes, so a number that was
        // merely dropped would not pass.
        EXPECT_EQ(said.find_first_of("0123456789"), std::string::npos) << said;
        EXPECT_GT(said.size(), text.size()) << said;
    }
}

TEST_F(SpeechSynthesis, UnitsAfterNumbersAreSaidAsWordsInTheOtherLanguages) {
    for (const auto& [lang, text, said] : {
             // The number itself stays in digits here, and the unit follows it in number: "5
             // kilograms" but "1 Kilogramm". Japanese text passes unchanged. Only the first row
             // names its type; the others are converted to it.
             std::tuple<std::string, std::string, std::string>{"EN-us", "It weighs 5 kg.", "It weighs 5 kilograms."},
             {"de", "Es wiegt 1 kg.", "Es wiegt 1 Kilogramm."},
             {"ja", "5 kg", "5 kg"},
         }) {
        build();
        speech->enqueue(1, text, lang);
        settle();
        const auto calls = voices.calls();
        ASSERT_EQ(calls.size(), 1u) << lang;
        EXPECT_EQ(calls[0].texts.at(0), said) << lang;
    }
}

TEST_F(SpeechSynthesis, AVoiceThatCannotSpeakGivesSilenceWithoutAMessage) {
    for (const auto& [lang, installed, marker, extra, why] : {
             SpeechSilentCase{"zz", true, true, false, "a language the model does not speak"},
             SpeechSilentCase{"en", false, true, false, "the voice model missing"},
             SpeechSilentCase{"en", true, false, true, "the watermark model missing for the cloud voice"},
         }) {
        build();
        models->installed = installed;
        models->marker = marker;
        if (extra) extraQuality();
        testing::internal::CaptureStdout();
        speech->enqueue(1, "Hello there.", lang);
        settle();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << why;
        EXPECT_TRUE(voices.calls().empty()) << why;
        EXPECT_TRUE(helper->plays.empty()) << why;
        // The sentence is dropped and not kept waiting, so the speech object comes to rest.
        EXPECT_FALSE(speech->working()) << why;
    }
}

TEST_F(SpeechSynthesis, AFailedSynthesisIsSkippedAndTheNextSentencePlays) {
    voices.script({SpeechTestAnswer{{}, {}, true}});
    testing::internal::CaptureStdout();
    speech->enqueue(1, "One.", "en");
    speech->enqueue(2, "Two.", "en");
    settle();
    // Compared as a whole, so a second line, for example one for sentence 2, would fail the test.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[interpreter] speech synthesis failed: the voice failed\n");
    EXPECT_EQ(started, std::vector<int>{2});
}

// The speech server runs out of time for two sentences in a row and then answers again: both are skipped, which is
// told once, the third is spoken, and the voice's return is told.
TEST_F(SpeechSynthesis, SentencesWhoseVoiceRunsOutOfTimeAreSkippedToldOnceAndTheNextOnesSpoken) {
    std::vector<bool> told;
    speech->onVoiceLate = [&told](bool late) { told.push_back(late); };
    // The answer comes after 38 s as a timeout error, so two in a row take 76 s.
    const SpeechTestAnswer late{{}, 38s, false, 0, false, "err.voiceTimeout"};
    voices.script({late, late});
    testing::internal::CaptureStdout();
    speech->enqueue(1, "One.", "en");
    speech->enqueue(2, "Two.", "en");
    // At 40 s the first sentence has timed out and the second is 2 s into its own wait. The next
    // 40 s pass the 76 s mark and leave time for the third to be spoken.
    pass(40s, 1s);
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(helper->plays.empty());
    speech->enqueue(3, "Three.", "en");
    pass(40s, 1s);
    const std::string output = testing::internal::GetCapturedStdout();
    // The second timeout adds no entry; the false comes with the first sentence that is spoken
    // again.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(started, std::vector<int>{3});
    EXPECT_NE(output.find("the voice did not answer in time: sentence 1 is not spoken"), std::string::npos) << output;
    EXPECT_NE(output.find("the voice did not answer in time: sentence 2 is not spoken"), std::string::npos) << output;

    // Another failure is no lateness, and a new run tells a late voice again.
    voices.script({SpeechTestAnswer{{}, {}, true}, late});
    testing::internal::CaptureStdout();
    speech->enqueue(4, "Four.", "en");
    pass(2s, 100ms);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    speech->stop();
    speech->enqueue(5, "Five.", "en");
    pass(40s, 1s);
    // The text is not needed, but the capture has to be closed.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

TEST_F(SpeechSynthesis, TheTestVoiceReplacesSynthesisWithTheFullLanguageCode) {
    std::vector<std::string> langs;
    speech->synthesizeForTesting = [&langs](const std::string&, const std::string& lang, double, std::stop_token) {
        langs.push_back(lang);
        return std::optional(speechTestTone(500));
    };
    speech->enqueue(1, "Hello there.", "EN-us");
    settle();
    // The hook gets the code as enqueued, before it is cut down to the "en" that the local voice
    // is given.
    EXPECT_EQ(langs, std::vector<std::string>{"EN-us"});
    EXPECT_TRUE(voices.calls().empty());
    // The hook replaces synthesis alone: its sound still goes to the player.
    EXPECT_EQ(helper->plays.size(), 1u);
}

}  // namespace
}  // namespace tolvex::test
