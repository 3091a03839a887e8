#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tolvex/Dictation/RecognitionFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Answer = ScriptedRecognizer::Answer;
using Phase = DictationService::Phase;

class LivePreview : public RecognitionFixture {
protected:
    void startPreview(bool cloud, nlohmann::json settings = nlohmann::json::object()) {
        settings["dictationLivePreview"] = true;
        startSession(std::make_shared<ScriptedRecognizer>(cloud), settings);
    }
    // One cycle of the loop: a quarter of a second passes, and the loop sleeps again after its pass (as do the
    // piece and ahead loops of the recording).
    void tick() {
        ASSERT_TRUE(runUntil([&] { return clock.sleeperCount() >= 3; }));
        clock.advance(tolvex::LivePreview::every);
        ASSERT_TRUE(runUntil([&] { return clock.sleeperCount() >= 3; }));
        settle();
    }
    void speak(std::size_t samples) { recorder->appendSamples(loud(samples)); }
    std::size_t calls() { return recognizer->calls().size(); }
};

// Locally a first draft after 0.4 s, then one per 0.7 s of new audio; the cloud waits for 3 s each time.
TEST_F(LivePreview, Cadence) {
    struct Case {
        bool cloud;
        std::size_t first;
        std::size_t next;
    };
    for (const Case test : {Case{false, 6'400, 11'200}, Case{true, 48'000, 48'000}}) {
        SCOPED_TRACE(test.cloud ? "cloud" : "local");
        clean();
        startPreview(test.cloud, {{"dictationLanguage", "de"}});
        recognizer->script({{"Eins"}, {"Eins zwei"}});
        speak(test.first - 1);
        tick();
        EXPECT_EQ(calls(), 0u);
        speak(1);
        tick();
        ASSERT_EQ(calls(), 1u);
        EXPECT_EQ(service->preview().text(), "Eins");
        EXPECT_EQ(service->preview().recognisedUpTo(), std::int64_t(test.first));
        speak(test.next - 1);
        tick();
        EXPECT_EQ(calls(), 1u);
        speak(1);
        tick();
        EXPECT_EQ(calls(), 2u);
        EXPECT_EQ(service->preview().text(), "Eins zwei");
        for (const auto& call : recognizer->calls()) {
            EXPECT_EQ(call.kind, "transcribe");  // one fixed language: never detected
            EXPECT_EQ(call.options.language, "de");
            EXPECT_TRUE(call.options.fast);
            EXPECT_TRUE(call.options.vad);
            EXPECT_FALSE(call.options.greedy);
        }
    }
}

// The draft covers the last 28 s locally and the last 12 s in the cloud.
TEST_F(LivePreview, Windows) {
    for (const auto& [cloud, window] : {std::pair{false, 448'000u}, std::pair{true, 192'000u}}) {
        SCOPED_TRACE(cloud ? "cloud" : "local");
        clean();
        startPreview(cloud, {{"dictationLanguage", "de"}});
        speak(100'000);
        tick();
        speak(400'000);
        tick();
        const auto made = recognizer->calls();
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0].samples, 100'000u);  // the whole recording while it is shorter
        EXPECT_EQ(made[1].samples, window);
    }
}

// An empty draft keeps the text shown but counts as covering the audio.
TEST_F(LivePreview, AnEmptyDraftKeepsTheText) {
    startPreview(false, {{"dictationLanguage", "de"}});
    recognizer->script({{"Hallo"}, {""}});
    speak(6'400);
    tick();
    speak(11'200);
    tick();
    EXPECT_EQ(service->preview().text(), "Hallo");
    EXPECT_EQ(service->preview().recognisedUpTo(), 17'600);
}

TEST_F(LivePreview, OffRunsNothing) {
    startSession(std::make_shared<ScriptedRecognizer>(false), {{"dictationLivePreview", false}});
    speak(64'000);
    clock.advance(1s);
    settle();
    EXPECT_EQ(clock.sleeperCount(), 2u);  // the piece and ahead loops alone
    EXPECT_TRUE(recognizer->calls().empty());
    EXPECT_EQ(service->preview().text(), "");
}

// Automatic mode: every pass detects until a known language is heard on at least 2 s; then it detects again only
// once the recording has grown to one and a half times that length.
TEST_F(LivePreview, TheLanguageSettles) {
    startPreview(false, {{"dictationLanguage", "auto"}});
    recognizer->script({{"Hallo", "de"}, {"Hallo", "de"}, {"Hallo du", ""}, {"Hallo du da", "de"}});
    speak(16'000);
    tick();  // 1 s: detected, too short to count
    EXPECT_EQ(service->preview().language(), std::nullopt);
    EXPECT_FALSE(service->preview().languageSettled());
    speak(16'000);
    tick();  // 2 s: taken
    EXPECT_EQ(service->preview().language(), "de");
    EXPECT_EQ(service->context().lastLanguage(), "de");
    EXPECT_EQ(service->preview().detectedAt(), 32'000);
    EXPECT_TRUE(service->preview().languageSettled());
    speak(15'999);
    tick();  // below 48,000: in German
    speak(1);
    tick();
    speak(12'000);
    tick();  // 60,000: detected again
    std::vector<std::string> kinds;
    for (const auto& call : recognizer->calls()) kinds.push_back(call.kind + ":" + call.options.language);
    EXPECT_EQ(kinds, (std::vector<std::string>{"detecting:auto", "detecting:auto", "transcribe:de", "detecting:auto"}));
    EXPECT_EQ(service->preview().detectedAt(), 60'000);
    EXPECT_EQ(service->preview().text(), "Hallo du da");
}

// With a fixed main language and extra ones, a language outside them falls back to the main one.
TEST_F(LivePreview, ADisallowedLanguageFallsBackToMain) {
    startPreview(false, {{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en"}}});
    recognizer->script({{"Bonjour", "fr"}, {"Hello", "en"}});
    speak(32'000);
    tick();
    EXPECT_EQ(service->preview().language(), "de");
    EXPECT_TRUE(service->preview().languageSettled());
    EXPECT_EQ(service->preview().detectedAt(), std::nullopt);
    speak(16'000);
    tick();  // 48,000 with nothing detected yet: detects again
    EXPECT_EQ(service->preview().language(), "en");
    EXPECT_EQ(service->preview().detectedAt(), 48'000);
}

// A pass that comes back after the stop settles the language but leaves the text.
TEST_F(LivePreview, APassAfterTheStopChangesTheLanguageNotTheText) {
    startPreview(false, {{"dictationLanguage", "auto"}});
    recognizer->script({{"Hallo", "de"}, {"Hallo, wie geht es", "de", {}, false, true, true}});
    speak(32'000);
    tick();
    EXPECT_EQ(service->preview().text(), "Hallo");
    speak(32'000);
    clock.advance(tolvex::LivePreview::every);
    ASSERT_TRUE(runUntil([&] { return recognizer->waiting() == 1; }));
    service->toggle(std::nullopt);  // the stop
    ASSERT_EQ(service->phase(), Phase::transcribing);
    recognizer->release();
    ASSERT_TRUE(runUntil([&] { return service->preview().detectedAt() == 64'000; }));
    settle();
    EXPECT_EQ(service->preview().text(), "Hallo");
    EXPECT_EQ(service->preview().recognisedUpTo(), 32'000);
}

// A settled preview language spares the detection of a piece while it covers at least half of the recording.
TEST_F(LivePreview, APieceTrustsTheSettledLanguageUpToTwiceItsLength) {
    struct Case {
        std::size_t piece;
        std::string pass;
    };
    for (const Case& test : {Case{64'000, "transcribe:de"}, Case{64'001, "languages:de"}}) {
        SCOPED_TRACE(test.piece);
        clean();
        startPreview(false, {{"dictationLanguage", "auto"}});
        recognizer->script({{"Hallo", "de"}});
        speak(32'000);
        tick();
        ASSERT_EQ(service->preview().detectedAt(), 32'000);
        recognizer->script({{"Hallo zusammen", {}, {{"de", 0.9}}}});
        EXPECT_EQ(recognise(loud(test.piece)).first, "Hallo zusammen");
        const auto made = recognizer->calls();
        EXPECT_EQ(made.back().kind + ":" + made.back().options.language, test.pass);
        EXPECT_FALSE(made.back().options.fast);
    }
}

// A settled extra language is where whisper-cli recognises when the local recogniser fails.
TEST_F(LivePreview, TheFallbackUsesThePreviewLanguage) {
    standInCli("Bonjour");
    startPreview(false, {{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"fr"}}});
    recognizer->script({{"Bonjour", "fr"}});
    speak(32'000);
    tick();
    ASSERT_EQ(service->preview().language(), "fr");
    recognizer->script({Answer::failure()});
    EXPECT_EQ(recognise(loud(80'000)), Recognised("Bonjour", "fr"));
    EXPECT_EQ(cliArgument("-l"), "fr");
}

}  // namespace
}  // namespace tolvex::test
