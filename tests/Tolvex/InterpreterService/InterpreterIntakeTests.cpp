#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tolvex/InterpreterService/InterpreterFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

using Service = InterpreterService;

// Inside this namespace the fixture's name hides the class under test, which is why that class's
// constants are written with tolvex:: in front.
class InterpreterIntake : public InterpreterFixture {};

TEST_F(InterpreterIntake, MutedListeningAndTheInterpretersOwnVoiceKeepBlocksOutOfTheMeterAndTheSegmenter) {
    struct Row {
        std::string what;
        std::string source;
        bool muted, speaking;
        std::vector<std::pair<std::size_t, bool>> recorded;  // what the recorder hook got
        bool counted;
    };
    const std::vector<Row> rows{
        {"muted", "system", true, false, {}, false},
        {"a microphone while the voice speaks", "mic:default", false, true, {{1600, true}}, false},
        {"a microphone in quiet", "mic:default", false, false, {{1600, false}}, true},
        {"the system's sound while the voice speaks", "system", false, true, {{1600, false}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        build();
        startRun(row.source);
        // The event goes through the newest helper, so it has to come after startRun(), for a
        // microphone run as well.
        if (row.speaking) tapEvent(OutsoundTap::Speaking{true});
        service->setInputMuted(row.muted);
        service->recorded.clear();
        // One block of 1,600 samples fills a level bar exactly, so the last level shows at once
        // whether the block was counted. A gated microphone block still reaches the recorder,
        // marked as such; a muted one does not get that far.
        hear(toneOf(1600), row.source != "system");
        EXPECT_EQ(service->recorded, row.recorded);
        EXPECT_EQ(service->intake().samples(), row.counted ? 1600u : 0u);
        EXPECT_EQ(service->levels().back() > 0, row.counted);
        EXPECT_EQ(service->intake().segmenter().current().has_value(), row.counted);
    }
}

TEST_F(InterpreterIntake, TheOldestWaitingPhraseGoesOnceMoreThanAMinuteWaits) {
    startRun();
    for (int phrase = 1; phrase <= 11; ++phrase) {
        // The loudness identifies the phrase: 0.15 for the first, 0.2 for the second, up to 0.65
        // for the eleventh. The tones alone make 11 x 80,000 = 880,000 samples, or 55 s, so the
        // minute is passed with the help of the silence that the phrases hold.
        hear(toneOf(80000, 0.1f + 0.05f * static_cast<float>(phrase)));
        hear(silenceOf(16000));
    }
    const auto& queue = service->intake().queue();
    ASSERT_EQ(queue.size(), 10u);
    std::size_t total = 0;
    for (const auto& phrase : queue) total += phrase.size();
    EXPECT_GT(total + queue.front().size(), tolvex::InterpreterIntake::queueBoundSamples)
        << "eleven would have been more than 60 s";
    EXPECT_LE(total, tolvex::InterpreterIntake::queueBoundSamples);
    const auto loudest = [](const std::vector<float>& samples) {
        float peak = 0;
        for (const float sample : samples) peak = std::max(peak, std::abs(sample));
        return peak;
    };
    EXPECT_FLOAT_EQ(loudest(queue.front()), 0.2f) << "the first phrase was dropped, the second kept";
    EXPECT_EQ(service->intake().phraseEnds().size(), 10u);
    EXPECT_EQ(service->intake().phraseCount(), 11);
    // Each pump runs on a worker of its own and may begin after the intake has settled.
    EXPECT_TRUE(test::waitFor([&] { return service->asrPumps.load() >= 11; }));
}

TEST_F(InterpreterIntake, DroppingHeardAudioKeepsAnOpenPhraseOfHalfASecondOrMore) {
    struct Row {
        std::size_t heard;  // whole 30 ms frames of speech
        bool kept;
    };
    // Sixteen frames are 0.48 s and seventeen are 0.51 s, the two frame lengths on either side of
    // half a second.
    for (const auto& row : {Row{7680, false}, Row{8160, true}}) {
        SCOPED_TRACE(row.heard);
        build();
        startRun();
        hear(toneOf(row.heard));
        ASSERT_EQ(service->intake().segmenter().current()->size(), row.heard);
        const auto pumps = service->asrPumps.load();
        service->dropHeardAudio(true, false);
        settle();
        EXPECT_EQ(service->intake().queue().size(), row.kept ? 1u : 0u);
        if (row.kept) {
            EXPECT_TRUE(test::waitFor([&] { return service->asrPumps.load() > pumps; }));
        } else {
            EXPECT_EQ(service->asrPumps.load(), pumps);
        }
        EXPECT_FALSE(service->intake().segmenter().current());
    }
}

TEST_F(InterpreterIntake, DroppingWithoutKeepingEmptiesTheQueueAndForgetsTheNoiseUnlessAsked) {
    startRun();
    hear(silenceOf(16000));
    hear(toneOf(16000));
    hear(silenceOf(16000));
    ASSERT_EQ(service->intake().queue().size(), 1u);
    // A copy, so that it still holds the old levels after the drop. The second argument of
    // dropHeardAudio() decides whether the segmenter keeps them.
    const auto noise = service->intake().segmenter().recentLevels();
    service->dropHeardAudio(false, true);
    EXPECT_TRUE(service->intake().queue().empty());
    EXPECT_TRUE(service->intake().phraseEnds().empty());
    EXPECT_EQ(service->intake().segmenter().recentLevels(), noise);
    service->dropHeardAudio(false, false);
    EXPECT_TRUE(service->intake().segmenter().recentLevels().empty());
}

TEST_F(InterpreterIntake, TheEleventhMicrophoneInterruptionWithinAMinuteEndsTheRun) {
    startRun("mic:default");
    // Each round takes 350 ms, so all ten restarts fall within the first 3.5 s. The run's own
    // start counts too, which puts the starts one ahead of the restarts: after round 3 there are
    // four.
    for (int interruption = 1; interruption <= 10; ++interruption) {
        SCOPED_TRACE(interruption);
        mic->onInterrupted();
        mic->onInterrupted();  // a burst of interruptions makes one restart
        pass(250ms);
        EXPECT_EQ(mic->startCount(), interruption) << "before it settled";
        pass(100ms);
        EXPECT_EQ(mic->startCount(), interruption + 1);
        EXPECT_EQ(mic->devices.back(), std::nullopt);
        EXPECT_EQ(service->status(), Service::Status::listening);
    }
    mic->onInterrupted();
    pass(400ms);
    EXPECT_EQ(mic->startCount(), 11);
    EXPECT_EQ(service->status(), Service::Status::error);
    EXPECT_EQ(service->message(), text("interp.micError", {{"error", text("err.inputKeepsChanging")}}));
}

TEST_F(InterpreterIntake, AMicrophoneThatCannotRestartEndsTheRun) {
    startRun("mic:usb-7");
    hear(toneOf(9600), true);
    // Set after the run has started, so that it is the restart that fails.
    mic->failure = ModelError("the device is gone");
    mic->onInterrupted();
    EXPECT_EQ(service->intake().queue().size(), 1u) << "the phrase heard so far is kept";
    pass(400ms);
    EXPECT_EQ(mic->devices.back(), "usb-7");
    EXPECT_FALSE(service->micRunning());
    EXPECT_EQ(service->status(), Service::Status::error);
    EXPECT_EQ(service->message(), text("interp.micError", {{"error", "the device is gone"}}));
}

TEST_F(InterpreterIntake, AnInterruptionOfAnotherSourceOrAfterTheRunDoesNothing) {
    startRun("system");
    hear(toneOf(32000));
    hear(silenceOf(16000));
    hear(toneOf(8000));
    const auto queued = service->intake().queue();
    const auto heard = service->intake().segmenter().current();
    ASSERT_EQ(queued.size(), 1u);
    ASSERT_TRUE(heard);
    mic->onInterrupted();
    pass(1s);
    EXPECT_EQ(service->intake().queue(), queued) << "the system run keeps its waiting phrase";
    EXPECT_EQ(service->intake().segmenter().current(), heard) << "and the phrase it is hearing";
    EXPECT_EQ(service->status(), Service::Status::listening);
    startRun("mic:default");
    service->stop();
    mic->onInterrupted();
    pass(1s);
    EXPECT_EQ(mic->startCount(), 1);
}

TEST_F(InterpreterIntake, ALevelBarCollectsATenthOfASecond) {
    struct Row {
        std::size_t block;
        int blocks;
        int bars;
    };
    // A bar closes when at least 1,600 samples are collected, and at most once for a block: 2 x
    // 800 make one bar and 4 x 800 two, while a single block of 4,000 makes one and not two.
    for (const auto& row : {Row{800, 1, 0}, Row{800, 2, 1}, Row{800, 4, 2}, Row{4000, 1, 1}}) {
        SCOPED_TRACE(std::to_string(row.block) + " x " + std::to_string(row.blocks));
        build();
        startRun();
        // Sent straight to the handler, because hear() would cut the block of 4,000 into pieces of
        // 1,600 and so close a bar for each full piece.
        for (int block = 0; block < row.blocks; ++block) tap().audio(toneOf(row.block, 0.1f));
        settle();
        const auto& levels = service->levels();
        const auto bars = std::count_if(levels.begin(), levels.end(), [](float level) { return level > 0; });
        EXPECT_EQ(bars, row.bars);
        if (row.bars > 0) {
            EXPECT_FLOAT_EQ(levels.back(), Dictation::rmsLevel(toneOf(row.block, 0.1f)));
        }
    }
}

class InterpreterDraft : public InterpreterFixture {
protected:
    // A run with the draft shown and the recogniser answering "draft" to every call.
    void startDrafting(bool cloud, SettingsMap settings = {{"interpreterShowDraft", true}},
                       const std::string& sourceLang = "en") {
        // Has to come before build(), which hands the recogniser to the new service.
        recognizer = std::make_shared<ScriptedRecognizer>(cloud);
        build(settings);
        for (int answer = 0; answer < 10; ++answer) recognizer->script({{"draft"}});
        startRun("system", sourceLang);
    }
    // Hears `samples` more of the phrase and lets a tick pass; answers the lengths recognised since the start.
    std::vector<std::size_t> afterTick(std::size_t samples) {
        hear(toneOf(samples));
        pass(250ms);
        std::vector<std::size_t> lengths;
        for (const auto& call : recognizer->calls()) lengths.push_back(call.samples);
        return lengths;
    }
};

TEST_F(InterpreterDraft, ADraftIsAskedForAsThePhraseGrows) {
    struct Row {
        bool cloud;
        std::vector<std::size_t> steps;  // samples heard before each tick
        std::vector<std::size_t> asked;  // phrase lengths recognised in the end
    };
    // A draft is due once the phrase has grown enough since the last one. Locally 12,480 samples
    // are too few and 12,960 are enough, so after the draft at 12,960 the tick at 25,440 is passed
    // over and the one at 25,920 asks. For the cloud the step lies between 31,680 and 32,160,
    // about 2 s, which gives drafts at 32,160 and 64,320.
    const std::vector<Row> rows{
        {false, {12480, 480, 12480, 480}, {12960, 25920}},
        {true, {12960, 18720, 480, 31680, 480}, {32160, 64320}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cloud ? "cloud" : "local");
        startDrafting(row.cloud);
        std::vector<std::size_t> asked;
        for (const auto samples : row.steps) asked = afterTick(samples);
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(service->draft(), "draft");
        const auto& options = recognizer->calls().front().options;
        EXPECT_EQ(options.language, "en");
        EXPECT_TRUE(options.fast);
        EXPECT_TRUE(options.vad);
        EXPECT_FALSE(options.greedy);
        EXPECT_FALSE(service->asrBusy());
    }
}

TEST_F(InterpreterDraft, NoDraftIsMadeWithTheDraftOffOrWithoutALanguage) {
    struct Row {
        std::string what;
        SettingsMap settings;
        std::string sourceLang;
    };
    const std::vector<Row> rows{
        {"draft off", {}, "en"},
        {"draft not a flag", {{"interpreterShowDraft", "yes"}}, "en"},
        {"language not detected yet", {{"interpreterShowDraft", true}}, "auto"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        startDrafting(false, row.settings, row.sourceLang);
        // 32,000 samples are far past the local step, so the absence of calls means that the draft
        // was held back, not that it was not yet due.
        EXPECT_TRUE(afterTick(32000).empty());
        EXPECT_EQ(service->draft(), "");
    }
}

TEST_F(InterpreterDraft, ADraftOfAPhraseThatClosedMeanwhileIsDroppedAndThePumpTakesThePhrase) {
    recognizer = std::make_shared<ScriptedRecognizer>();
    build({{"interpreterShowDraft", true}});
    ScriptedRecognizer::Answer held{"too late"};
    held.held = true;
    recognizer->script({held});
    startRun();
    hear(toneOf(12960));
    time.advance(250ms);  // the tick, whose draft then waits in the recogniser: no settling meanwhile
    runUntil([&] { return recognizer->waiting() == 1; });
    EXPECT_TRUE(service->asrBusy());
    // The silence goes straight to the handler and closes the phrase; hear() would settle as well,
    // and so wait for the draft's worker while it is held in the recogniser.
    for (const auto& block : {silenceOf(8000), silenceOf(8000)}) tap().audio(block);
    runUntil([&] { return service->intake().queue().size() == 1 && service->asrPumps.load() == 1; });
    recognizer->release();
    // The first pump came while the draft had the recogniser; a second one has to follow its
    // release, or the phrase would stay in the queue.
    runUntil([&] { return service->asrPumps.load() == 2; });
    settle();
    EXPECT_FALSE(service->asrBusy());
    EXPECT_EQ(service->draft(), "");
    EXPECT_EQ(service->draftPass().at(), 0u);
}

TEST_F(InterpreterDraft, ADraftThatLooksLikeAHallucinationIsDropped) {
    recognizer = std::make_shared<ScriptedRecognizer>();
    build({{"interpreterShowDraft", true}});
    recognizer->script({{"Thank you for watching!"}});
    startRun();
    hear(toneOf(12960));
    pass(250ms);
    // Shows that the draft was really asked for, so the empty text below comes from dropping the
    // answer.
    ASSERT_EQ(recognizer->calls().size(), 1u);
    EXPECT_EQ(service->draft(), "");
}

}  // namespace
}  // namespace tolvex::test
