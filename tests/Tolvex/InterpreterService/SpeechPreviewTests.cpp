/*
 * Checks the two awaited calls, `preview` and `say`: what they speak, where it plays and what they
 * return. Each call runs as a task while the test moves it along with `runUntil`. Sound goes to a
 * local player, here one that the test ends by hand, unless the interpreter runs with its helper;
 * then the helper plays it and the clock ends the wait. A call gives false when there was nothing
 * to play and true when its playback ended or was stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Text/Graphemes.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"

namespace tolvex::test {
namespace {

// A local player that plays until the test ends it or it is stopped; it can refuse to start.
class SpeechTestPlayer final : public InterpreterSpeech::Player {
public:
    explicit SpeechTestPlayer(bool starts) : starts_(starts) {}

    // A refusal keeps neither the samples' length nor the callback, so `ended` is not called for a
    // player that did not start.
    bool start(std::vector<float> samples, std::function<void()> ended) override {
        if (!starts_) return false;
        length = samples.size();
        ended_ = std::move(ended);
        playing_ = true;
        return true;
    }
    bool playing() const override { return playing_; }
    // Does not call `ended_`, so after a stop the speech object has to end its own wait.
    void stop() override {
        playing_ = false;
        ++stops;
    }
    void finish() {
        // Cleared first, so that a callback asking `playing` gets false. Needs an earlier
        // successful `start`, as calling an empty std::function throws.
        playing_ = false;
        ended_();
    }

    std::size_t length = 0;
    int stops = 0;

private:
    const bool starts_;
    bool playing_ = false;
    std::function<void()> ended_;
};

class SpeechPreview : public SpeechFixture {
protected:
    SpeechPreview() {
        live = false;
        // `playersStart` is read when a player is made, so a test can change it between calls. The
        // raw pointer is noted before ownership goes to the speech object.
        speech->makePlayer = [this]() -> std::unique_ptr<InterpreterSpeech::Player> {
            auto player = std::make_unique<SpeechTestPlayer>(playersStart);
            players.push_back(player.get());
            return player;
        };
    }

    Task<bool> preview(std::string lang, std::optional<SpeechSource> source = std::nullopt) {
        // The language and source are copied into the task, which runs on after this function has
        // returned.
        return Task<bool>::spawn([this, lang, source](std::stop_token stop) {
            return speech->preview("supertonic:M2", lang, source, stop);
        });
    }
    Task<bool> say(std::string text) {
        return Task<bool>::spawn([this, text](std::stop_token stop) { return speech->say(text, "EN", stop); });
    }
    // Waits until a player plays, or until `call` has ended.
    void untilPlayingOrDone(Task<bool>& call) {
        // The check for an ended call keeps the wait from hanging when no player is ever made.
        runUntil([&] { return call.done() || (!players.empty() && players.back()->playing()); });
    }

    bool playersStart = true;
    std::vector<SpeechTestPlayer*> players;  // owned by the speech object while it keeps them
};

TEST_F(SpeechPreview, APreviewSpeaksTheSampleSentenceOnTheLocalPlayerUntilItEnds) {
    live = true;  // the interpreter runs, but its helper does not
    helper->running = false;
    auto call = preview("EN-gb");
    untilPlayingOrDone(call);
    ASSERT_FALSE(call.done());
    const auto calls = voices.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "local");
    // The sample sentence is chosen by language alone: "EN-gb" gives the English one, whatever its
    // case and region.
    EXPECT_EQ(calls[0].texts,
              std::vector<std::string>{"Hello! This is how this simultaneous interpreter voice sounds."});
    EXPECT_EQ(calls[0].voice, "supertonic:M2");
    EXPECT_EQ(players.back()->length, speechTestTone(1000).size());
    EXPECT_TRUE(helper->plays.empty());
    players.back()->finish();
    runUntil([&] { return call.done(); });
    EXPECT_TRUE(call.get());
}

TEST_F(SpeechPreview, APreviewDuringARunPlaysThroughTheRunningHelper) {
    live = true;
    voices.script({SpeechTestAnswer{{1200}}});
    auto call = preview("ru", SpeechSource::cloud);
    runUntil([&] { return !helper->plays.empty(); });
    // 1200 ms of sound and the margin of 2500 ms.
    EXPECT_EQ(speech->speakingUntil(), helper->playedAt[0] + 3700ms);
    EXPECT_EQ(voices.calls().at(0).kind, "cloud");
    EXPECT_TRUE(players.empty());
    // The preview must be asleep on the clock before it moves; otherwise its wait would begin
    // after the advance and end too late.
    clock.waitForSleepers(1);
    clock.advance(1190ms);
    EXPECT_FALSE(call.done());
    // Completes 1200 ms exactly. The call ends with the sound, without an event from the helper
    // and without waiting for the margin.
    clock.advance(10ms);
    runUntil([&] { return call.done(); });
    EXPECT_TRUE(call.get());
}

TEST_F(SpeechPreview, ANewPreviewOrAStopEndsTheWaitWithTrue) {
    auto first = preview("de");
    untilPlayingOrDone(first);
    auto second = preview("fr");
    // The first player is stopped, not finished, so its call can only end because the second
    // preview releases it.
    runUntil([&] { return first.done() && players.size() == 2 && players.back()->playing(); });
    EXPECT_TRUE(first.get());
    EXPECT_EQ(players.size(), 2u);
    EXPECT_FALSE(second.done());

    speech->stop();
    runUntil([&] { return second.done(); });
    EXPECT_TRUE(second.get());
}

TEST_F(SpeechPreview, NothingToPlayGivesFalse) {
    // A language without a sample sentence, which still stops the preview that plays.
    auto first = preview("de");
    untilPlayingOrDone(first);
    auto chinese = preview("zh");
    runUntil([&] { return chinese.done() && first.done(); });
    EXPECT_FALSE(chinese.get());
    EXPECT_TRUE(first.get());
    // The refused language made no player of its own, so `back` is still the first preview's
    // player, stopped once.
    EXPECT_EQ(players.size(), 1u);
    EXPECT_EQ(players.back()->stops, 1);

    // No samples from the voice.
    models->installed = false;
    auto silent = preview("de");
    runUntil([&] { return silent.done(); });
    EXPECT_FALSE(silent.get());
    models->installed = true;

    // A player that cannot start has played nothing.
    playersStart = false;
    auto refused = preview("de");
    runUntil([&] { return refused.done(); });
    EXPECT_FALSE(refused.get());
}

TEST_F(SpeechPreview, ASecondSayStopsTheFirstWithoutSpeaking) {
    auto first = say("Read this aloud.");
    untilPlayingOrDone(first);
    ASSERT_EQ(voices.calls().size(), 1u);
    // `say` was given "EN"; the voice gets the language in lower case.
    EXPECT_EQ(voices.calls()[0].lang, "en");
    auto second = say("Something else.");
    // The second call works as a switch: it ends the reading and returns true, though its own text
    // is dropped.
    runUntil([&] { return first.done() && second.done(); });
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(voices.calls().size(), 1u) << "the second text is not spoken";
    EXPECT_EQ(players.size(), 1u);
}

TEST_F(SpeechPreview, ALongTextIsCutAndAnEmptyOneIsNotSaid) {
    std::string words;
    while (text::graphemeCount(words) < 5000) words += "abcdef ";
    auto call = say(words);
    untilPlayingOrDone(call);
    ASSERT_EQ(voices.calls().size(), 1u);
    // The text is 715 words of 7 characters, 5005 in all. The limit counts characters and not
    // words: 2000 = 285 * 7 + 5, so the cut falls inside a word.
    EXPECT_EQ(text::graphemeCount(voices.calls()[0].texts.at(0)), 2000u);
    players.back()->finish();
    runUntil([&] { return call.done(); });
    EXPECT_TRUE(call.get());

    // Cleaning leaves nothing of these marks and quotes, so the call returns false before a voice
    // is asked.
    auto empty = say("** \"\" ''");
    runUntil([&] { return empty.done(); });
    EXPECT_FALSE(empty.get());
    EXPECT_EQ(voices.calls().size(), 1u);
}

}  // namespace
}  // namespace tolvex::test
