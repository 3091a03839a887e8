#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Tolvex/Dictation/RecognitionFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Answer = ScriptedRecognizer::Answer;
using Phase = DictationService::Phase;

constexpr std::int64_t second = 16'000;  // samples

// A held answer that comes back even when its call is stopped.
Answer deaf(std::string text) { return Answer(std::move(text), {}, {}, false, true, true); }
Answer held(std::string text) { return Answer(std::move(text), {}, {}, false, true); }

class Pieces : public RecognitionFixture {
protected:
    // Speech that pauses for half a second at every 22nd second (22, 44, 66, ...), counted from the recording's
    // start; the pauses are quiet but not silent.
    void speak(double seconds) {
        const auto from = std::int64_t(recorder->recordedCount());
        std::vector<float> samples(std::size_t(seconds * double(second)));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::int64_t at = from + std::int64_t(i);
            const bool pause = at >= 22 * second && at % (22 * second) < second / 2;
            samples[i] = pause ? 0.002f : (i % 16 < 8 ? 0.5f : -0.5f);
        }
        recorder->appendSamples(samples);
    }
    void tone(double seconds) { recorder->appendSamples(loud(std::size_t(seconds * double(second)))); }
    void quiet(double seconds) { recorder->appendSamples(silent(std::size_t(seconds * double(second)))); }

    // Moves time on by `duration`, letting every loop that wakes tick and sleep again.
    void step(Clock::Duration duration) {
        ASSERT_TRUE(runUntil([&] { return clock.sleeperCount() >= loops; }));
        clock.advance(duration);
        ASSERT_TRUE(runUntil([&] { return clock.sleeperCount() >= loops; }));
        settle();
    }
    // In 50 ms steps, so that each loop ticks at its own period.
    void pass(Clock::Duration duration) {
        for (Clock::Duration gone{}; gone < duration; gone += 50ms) step(50ms);
    }
    void seconds(int count) {
        for (int i = 0; i < count; ++i) step(1s);
    }

    std::size_t calls() { return recognizer->calls().size(); }
    std::vector<std::int64_t> pieceLengths() {
        std::vector<std::int64_t> lengths;
        for (const auto& piece : service->cutting().pieces()) lengths.push_back(piece.range.upper - piece.range.lower);
        return lengths;
    }
    bool textOf(std::size_t index, const std::string& text) {
        return runUntil([&] {
            return service->cutting().pieces().size() > index && service->cutting().pieces()[index].text == text;
        });
    }
    std::optional<Recognised> takeAhead(std::vector<float> samples) {
        auto taken = std::async(std::launch::async, [&] { return service->cutting().takeAhead(samples, {}); });
        if (!runUntil([&] { return taken.wait_for(0s) == std::future_status::ready; })) {
            ADD_FAILURE() << "takeAhead did not return";
            recognizer->release();
        }
        return taken.get();
    }

    const nlohmann::json german{{"dictationLanguage", "de"}};
    std::size_t loops = 2;  // the piece loop and the ahead loop
};

// 28 s must lie uncut before a piece is cut, at the quietest point of the window's last 10 s.
TEST_F(Pieces, CutsAtTheQuietPointOfTheLastTenSeconds) {
    startSession(std::make_shared<ScriptedRecognizer>(), german);
    recognizer->script({{"Eins"}});
    tone(10);
    quiet(1);  // quieter than the pause at 22 s, but outside the last 10 s of the window
    speak(16);
    seconds(3);
    EXPECT_TRUE(service->cutting().pieces().empty());
    EXPECT_EQ(service->cutting().cutAt(), 0);
    EXPECT_EQ(calls(), 0u);

    tone(13);  // 40 s
    seconds(3);
    ASSERT_EQ(service->cutting().pieces().size(), 1u);
    const auto piece = service->cutting().pieces()[0];
    EXPECT_EQ(piece.range.lower, 0);
    EXPECT_GE(piece.range.upper, 22 * second);
    EXPECT_LE(piece.range.upper, 22 * second + second / 2);
    EXPECT_EQ(service->cutting().cutAt(), piece.range.upper);  // the rest stays uncut
    ASSERT_TRUE(textOf(0, "Eins"));
    EXPECT_EQ(service->cutting().pieces()[0].language, "de");
    ASSERT_EQ(calls(), 1u);
    EXPECT_EQ(recognizer->calls()[0].samples, std::size_t(piece.range.upper));
}

// The recogniser gets the dictation terms, and a sentence said twice at the end is kept once.
TEST_F(Pieces, ARecognisedPieceHasTermsBoundAndNoRepeatedEnd) {
    startSession(std::make_shared<ScriptedRecognizer>(),
                 {{"dictationLanguage", "ru"}, {"dictationTerms", "Tolvex; Москва, 東京"}});
    recognizer->script({{"Мы едем в Москву сегодня. Мы едем в Москву сегодня."}});
    speak(30);
    seconds(1);
    ASSERT_TRUE(textOf(0, "Мы едем в Москву сегодня."));
    EXPECT_EQ(recognizer->calls()[0].terms, (std::vector<std::string>{"Tolvex", "Москва", "東京"}));
}

// While the first piece is recognised nothing more is cut; then one 28 s window per tick, each cut at its own
// quiet point.
TEST_F(Pieces, ASlowRecognitionDelaysTheNextCut) {
    startSession(std::make_shared<ScriptedRecognizer>(), german);
    recognizer->script({held("Eins"), {"Zwei"}, {"Drei"}});
    speak(28);
    seconds(1);
    ASSERT_EQ(service->cutting().pieces().size(), 1u);
    const std::int64_t first = service->cutting().cutAt();
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 1; }));
    speak(56);  // 84 s: more than two windows wait
    seconds(3);
    EXPECT_EQ(service->cutting().pieces().size(), 1u);

    recognizer->release();
    ASSERT_TRUE(textOf(0, "Eins"));
    seconds(1);
    ASSERT_EQ(service->cutting().pieces().size(), 2u);
    const auto next = service->cutting().pieces()[1].range;
    EXPECT_EQ(next.lower, first);
    EXPECT_GE(next.upper, 44 * second);  // the pause within [first, first + 28 s), not one in the later audio
    EXPECT_LE(next.upper, 44 * second + second / 2);
    ASSERT_TRUE(textOf(1, "Zwei"));

    seconds(1);
    ASSERT_EQ(service->cutting().pieces().size(), 3u);
    EXPECT_EQ(service->cutting().pieces()[2].range.lower, next.upper);
    EXPECT_GE(service->cutting().pieces()[2].range.upper, 66 * second);
    EXPECT_LE(service->cutting().pieces()[2].range.upper, 66 * second + second / 2);
    ASSERT_TRUE(textOf(2, "Drei"));
    std::vector<std::size_t> sent;
    for (const auto& call : recognizer->calls()) sent.push_back(call.samples);
    const auto lengths = pieceLengths();
    EXPECT_EQ(sent, (std::vector<std::size_t>(lengths.begin(), lengths.end())));
}

// A piece whose recognition fails keeps no text, on the cloud (thrown) and locally (no whisper-cli to fall back
// on); the next piece is recognised as usual.
TEST_F(Pieces, AFailedPieceKeepsNoText) {
    for (const bool cloud : {true, false}) {
        SCOPED_TRACE(cloud ? "cloud" : "local");
        clean();
        startSession(std::make_shared<ScriptedRecognizer>(cloud), german);
        recognizer->script({Answer::failure(), {"Zwei"}});
        speak(55);
        seconds(1);
        ASSERT_TRUE(runUntil([&] { return service->cutting().pieces().size() == 2; }, 1s, loops));
        ASSERT_TRUE(textOf(1, "Zwei"));
        EXPECT_EQ(service->cutting().pieces()[0].text, std::nullopt);
        EXPECT_EQ(service->cutting().pieces()[0].language, std::nullopt);
        EXPECT_EQ(service->cutting().pieces()[1].language, "de");
    }
}

// A recognition that answers after its session ended writes nothing into the next session's pieces.
TEST_F(Pieces, ALatePieceLeavesTheNextSessionAlone) {
    startSession(std::make_shared<ScriptedRecognizer>(), german);
    recognizer->script({deaf("Alt"), {"Neu"}});
    speak(30);
    seconds(1);
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 1; }));
    service->cancel();
    service->toggle(std::nullopt);
    ASSERT_TRUE(recording());
    speak(30);
    seconds(1);
    ASSERT_TRUE(textOf(0, "Neu"));
    recognizer->release();
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 0; }));
    settle();
    ASSERT_EQ(service->cutting().pieces().size(), 1u);
    EXPECT_EQ(service->cutting().pieces()[0].text, "Neu");
}

// Freed while a piece is recognised: the answer that comes afterwards reaches nothing, and the work ends.
TEST_F(Pieces, ReleasingTheServiceMidPiece) {
    startSession(std::make_shared<ScriptedRecognizer>(), german);
    recognizer->script({deaf("Eins")});
    speak(30);
    seconds(1);
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 1; }));
    service.reset();
    recognizer->release();
    ASSERT_TRUE(runUntil([&] { return recognizer.use_count() == 1; }));  // no work holds the recogniser
    settle();
    main->drain();
    EXPECT_EQ(recognizer->calls().size(), 1u);
}

// A pause of 0.45 s after at least a second starts a speculative recognition of the uncut tail; speech drops it,
// and the next pause starts one over the longer stretch.
TEST_F(Pieces, APauseIsRecognisedAhead) {
    startSession(std::make_shared<ScriptedRecognizer>(), german);
    recognizer->script({held("Hallo"), {"Hallo du"}});
    tone(2);
    quiet(0.5);
    pass(150ms);
    ASSERT_EQ(service->cutting().aheadRange(), (Dictation::Piece{0, 40'000}));
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 1; }));
    EXPECT_EQ(recognizer->calls()[0].samples, 40'000u);

    tone(0.3);
    pass(150ms);
    EXPECT_EQ(service->cutting().aheadRange(), std::nullopt);
    ASSERT_TRUE(runUntil([&] { return recognizer->calls()[0].stopped; }));

    quiet(0.5);
    pass(150ms);
    EXPECT_EQ(service->cutting().aheadRange(), (Dictation::Piece{0, 52'800}));
    pass(300ms);  // held while nothing is said
    EXPECT_EQ(calls(), 2u);

    // Stopping in that pause hands its result over, once.
    quiet(0.2);
    EXPECT_EQ(takeAhead(recorder->recordedSamples()), Recognised("Hallo du", "de"));
    EXPECT_EQ(service->cutting().aheadRange(), std::nullopt);
    EXPECT_EQ(takeAhead(recorder->recordedSamples()), std::nullopt);
}

// Speech after the pause makes the speculation useless: it is cancelled and nothing is taken.
TEST_F(Pieces, SpeechAfterThePauseLeavesNothingToTake) {
    startSession(std::make_shared<ScriptedRecognizer>(), german);
    recognizer->script({held("Hallo")});
    tone(2);
    quiet(0.5);
    pass(150ms);
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 1; }));
    auto samples = recorder->recordedSamples();
    const auto more = loud(8'000);
    samples.insert(samples.end(), more.begin(), more.end());
    EXPECT_EQ(takeAhead(samples), std::nullopt);
    EXPECT_EQ(service->cutting().aheadRange(), std::nullopt);
    EXPECT_TRUE(runUntil([&] { return recognizer->calls()[0].stopped; }));
}

// What starts a speculation and what does not.
TEST_F(Pieces, WhenToSpeculate) {
    struct Case {
        std::string name;
        double speech;
        double pause;
        float level;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"a second, then a pause", 0.5, 0.5, 0.001f, true},
        {"less than a second", 0.4, 0.5, 0.001f, false},
        {"too short a pause", 2, 0.4, 0.001f, false},
        {"silence only", 0, 3, 0.001f, false},
        {"a pause quieter than the speech yet not silent", 2, 0.5, 0.02f, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        startSession(std::make_shared<ScriptedRecognizer>(), german);
        tone(test.speech);
        recorder->appendSamples(std::vector<float>(std::size_t(test.pause * double(second)), test.level));
        pass(300ms);
        EXPECT_EQ(service->cutting().aheadRange().has_value(), test.starts);
        EXPECT_EQ(calls(), test.starts ? 1u : 0u);
    }
}

// Nothing is speculated while a piece is being recognised.
TEST_F(Pieces, NoSpeculationWhileAPieceIsRecognised) {
    startSession(std::make_shared<ScriptedRecognizer>(), german);
    recognizer->script({held("Eins")});
    speak(28);
    seconds(1);
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 1; }));
    tone(2);
    quiet(0.5);
    pass(300ms);
    EXPECT_EQ(service->cutting().aheadRange(), std::nullopt);
    recognizer->release();
    ASSERT_TRUE(textOf(0, "Eins"));
    pass(300ms);
    ASSERT_TRUE(service->cutting().aheadRange().has_value());
    EXPECT_EQ(service->cutting().aheadRange()->lower, service->cutting().cutAt());
}

// Only a recogniser that is fast enough speculates: an installed one, or a local server started on the GPU.
TEST_F(Pieces, OnlyAFastLocalRecogniserSpeculates) {
    struct Case {
        std::string name;
        bool factory;
        bool cloud;
        bool gpu;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"installed local recogniser", true, false, false, true},
        {"installed cloud recogniser", true, true, false, false},
        {"local server on the CPU", false, false, false, false},
        {"local server on the GPU", false, false, true, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        service.reset();
        state.reset();
        std::filesystem::remove(support() / "config.json");
        auto environment = this->environment();
        environment.architecture = CpuArchitecture::arm64;
        environment.gpuBackend = test.gpu;
        state = make(std::move(environment));
        fresh();
        if (test.factory) {
            startSession(std::make_shared<ScriptedRecognizer>(test.cloud), german);
        } else {
            // A server that starts and never answers, kept loaded for the extra language.
            const auto program = helpers / "whisper-server";
            std::ofstream(program) << "#!/bin/sh\nexec sleep 60\n";
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
            state->settings().store().save({{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en"}}});
            service->toggle(std::nullopt);
            ASSERT_TRUE(recording());
            ASSERT_TRUE(service->recognition().server());
        }
        tone(2);
        quiet(0.5);
        pass(300ms);
        EXPECT_EQ(service->cutting().aheadRange().has_value(), test.starts);
        service->cancel();
    }
}

// A held speculative result pauses the live preview; speech drops it and the preview goes on.
TEST_F(Pieces, AHeldSpeculationPausesThePreview) {
    startSession(std::make_shared<ScriptedRecognizer>(), {{"dictationLanguage", "de"}, {"dictationLivePreview", true}});
    loops = 3;
    recognizer->script({{"Hallo"}, {"Hallo Welt"}});
    tone(2);
    quiet(0.5);
    pass(500ms);
    ASSERT_TRUE(service->cutting().aheadRange().has_value());
    ASSERT_EQ(calls(), 1u);
    EXPECT_FALSE(recognizer->calls()[0].options.fast);  // the speculation, not a draft
    EXPECT_EQ(service->preview().text(), "");

    tone(0.5);
    pass(500ms);
    EXPECT_EQ(service->cutting().aheadRange(), std::nullopt);
    ASSERT_EQ(calls(), 2u);
    EXPECT_TRUE(recognizer->calls()[1].options.fast);
    EXPECT_EQ(service->preview().text(), "Hallo Welt");
}

// The cloud is warmed when recording starts and then at most every 20 s, while recognition or the clean-up
// uses it; the clean-up's cloud provider needs a pass.
TEST_F(Pieces, CloudWarmUps) {
    struct Case {
        std::string name;
        std::optional<bool> installedCloud;  // none: no recogniser installed
        nlohmann::json settings;
        bool pass;
        std::vector<int> warmedAt;
    };
    const nlohmann::json cloudCleanUp{{"dictationMode", "proofread"}, {"dictationProvider", "cloud"}};
    const std::vector<int> every20{0, 20, 40, 60};
    const std::vector<Case> cases = {
        {"installed cloud recogniser", true, nlohmann::json::object(), false, every20},
        {"installed local recogniser, cloud clean-up", false, cloudCleanUp, true, {}},
        {"cloud recognition", std::nullopt, {{"dictationAsrProvider", "cloud"}}, false, every20},
        {"local recognition, cloud clean-up", std::nullopt, cloudCleanUp, true, every20},
        {"local recognition, clean-up without a pass", std::nullopt, cloudCleanUp, false, {}},
        {"local recognition, another mode",
         std::nullopt,
         {{"dictationMode", "raw"}, {"dictationProvider", "cloud"}},
         true,
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        clean();
        CloudAccess::set("http://127.0.0.1:9", test.pass ? std::optional<std::string>("pass") : std::nullopt);
        std::vector<int> warmed;
        const auto begin = clock.now();
        service->cutting().warmCloud = [&] {
            warmed.push_back(int(std::chrono::duration_cast<std::chrono::seconds>(clock.now() - begin).count()));
        };
        state->settings().store().save(test.settings);
        if (test.installedCloud) {
            startSession(std::make_shared<ScriptedRecognizer>(*test.installedCloud));
        } else {
            service->toggle(std::nullopt);
            ASSERT_TRUE(recording());
        }
        ASSERT_TRUE(runUntil([&] { return clock.now() - begin >= 70s; }, 1s, 2));
        EXPECT_EQ(warmed, test.warmedAt);
        // The next session warms again at once.
        service->cancel();
        warmed.clear();
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
        EXPECT_EQ(warmed.size(), test.warmedAt.empty() ? 0u : 1u);
        service->cancel();
        CloudAccess::set("", std::nullopt);
    }
}

}  // namespace
}  // namespace tolvex::test
