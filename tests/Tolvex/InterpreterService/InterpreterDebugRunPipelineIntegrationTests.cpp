// The development run through the real pumps: the report's sentence lines, and the demo recording's branches.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "Dictation/DictationChecks.hpp"
#include "Tolvex/InterpreterService/DebugRunFixture.hpp"
#include "Tolvex/InterpreterService/PumpFixture.hpp"

namespace tolvex::test {
namespace {

// The same words as the fixture's spoken file; the scripted recogniser returns them whatever it
// hears.
const std::string heard = "Good morning to everyone here.";
const std::string translated = "Доброе утро всем.";

// A demo recording that writes down what it was given, and when the voice came.
class RecordingDemo final : public DemoTimeline {
public:
    explicit RecordingDemo(const Clock& clock) : clock_(clock) {}
    // Fields are written after the name only when there are some, so a bare "audio_start" also
    // shows that the mark carried none.
    void mark(const std::string& event, const nlohmann::json& fields) override {
        events.push_back(event + (fields.empty() ? "" : " " + fields.dump()));
    }
    // Keeps the number of samples, not the sound, and cuts the duration to whole milliseconds. A
    // later voice would overwrite spokenAt, which holds the virtual time of the last one.
    void speech(const std::vector<float>& samples, int id, double durationMs) override {
        events.push_back("speech " + std::to_string(id) + " of " + std::to_string(samples.size()) + " samples, " +
                         std::to_string(static_cast<int>(durationMs)) + " ms");
        spokenAt = clock_.now();
    }
    std::vector<std::string> events;
    Clock::Instant spokenAt{};

private:
    // Only a reference: the clock must outlive the recording. The test passes the fixture's
    // inherited time, which is destroyed after the fixture's own demo pointer.
    const Clock& clock_;
};

class DebugRunPipeline : public DebugRunFixture {
protected:
    // The recogniser hears the file's sentence and the model roads translate it.
    void interpretTheSentence(const std::vector<ScriptedRecognizer::Answer>& before = {}) {
        // Answers are used up in order, so those for earlier calls, such as a warm-up, go in ahead
        // of the sentence.
        recognizer->script(before);
        recognizer->script({ScriptedRecognizer::Answer(heard, "en")});
        translateWith([](const std::string& text, bool local) -> std::optional<std::string> {
            // The text is searched rather than compared, as it may hold more than the sentence;
            // without the sentence there is no answer. The local road then gets the bare
            // translation, the other one a structured reply that pairs it with its source and
            // marks it done.
            if (text.find("Good morning") == std::string::npos) return std::nullopt;
            return local ? translated : replyOf({{heard, translated, true}});
        });
    }
};

TEST_F(DebugRunPipeline, TheReportListsTheSentencesThePumpsMadeAndTheSavedSession) {
    for (const std::string provider : {"local", "api"}) {
        SCOPED_TRACE(provider);
        build({{"interpreterSaveSessions", true}});
        // The script and the model answers are set again in each round, after build(), so that
        // both providers start with the sentence still to be heard.
        interpretTheSentence();
        const std::string printed = run(provider);
        EXPECT_TRUE(std::regex_search(
            printed, std::regex(R"(\[interpreter\] )" + provider + R"(: language \S+ in \d+ ms, message: none\n)")))
            << printed;
        EXPECT_NE(printed.find("[interpreter]   ✓ " + translated + "  ⟵ " + heard + "\n"), std::string::npos)
            << printed;
        // Each listed session needs a title that is not empty and the count (1), and more than one
        // may be listed. The raw string has the delimiter "re" because the pattern itself contains
        // a closing parenthesis followed by a quote, which would end a plain one.
        EXPECT_TRUE(std::regex_search(
            printed, std::regex(R"re(\[interpreter\] saved sessions: \["[^"]+ \(1\)"(, "[^"]+ \(1\)")*\]\n$)re")))
            << printed;
        expectRestored();
    }
}

TEST_F(DebugRunPipeline, ADemoRunWarmsUpMarksItsAudioAndHandsThePlayedVoiceToTheRecording) {
    build({{"interpreterSaveSessions", true}, {"interpreterTtsEnabled", true}});
    // The local pointer keeps the recording's own type, so its events and spokenAt can be read
    // after the run; the fixture's member of the same name knows only the base class.
    const auto demo = std::make_shared<RecordingDemo>(time);
    this->demo = demo;
    service->speech().synthesizeForTesting = [](const std::string&, const std::string&, double, std::stop_token) {
        return std::optional<std::vector<float>>(std::vector<float>(480'000, 0.1f));  // ten seconds
    };
    // The warm-up is the recogniser's first call and takes an answer too; without one of its own
    // it would use up the sentence meant for the file.
    interpretTheSentence({ScriptedRecognizer::Answer("warm-up")});
    const std::string printed = run("api");

    const auto calls = recognizer->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].kind, "transcribe");
    // The warm-up takes at most the first 48,000 samples, and a shorter file whole.
    EXPECT_EQ(calls[0].samples, std::min<std::size_t>(48'000, DictationChecks::samples(spoken.wav).size()));
    EXPECT_EQ(calls[0].options.language, "en") << "the automatic source language warms up as English";
    EXPECT_TRUE(calls[0].options.greedy);
    EXPECT_TRUE(calls[0].options.vad);
    EXPECT_FALSE(calls[0].options.fast);

    // The voice may come before the audio's end: the run feeds faster than real time.
    ASSERT_FALSE(demo->events.empty());
    EXPECT_EQ(demo->events.front(), "audio_start");
    // The match is in any order but complete: a second voice or another mark would fail it. The
    // 480,000 samples last 10,000 ms, which makes 48,000 a second.
    EXPECT_THAT(demo->events,
                testing::UnorderedElementsAre("audio_start", "audio_end", "speech 1 of 480000 samples, 10000 ms"));
    // Both times are virtual, so the ten seconds of voice pass in the steps that run() advances
    // the clock by, not in real time.
    EXPECT_GE(time.now() - demo->spokenAt, 10s) << "the drain waits until the voice has played";
    EXPECT_NE(printed.find("[interpreter]   ✓ " + translated), std::string::npos) << printed;
    EXPECT_EQ(printed.find("speech"), std::string::npos) << "no speech check in a demo run: " << printed;
    EXPECT_FALSE(service->speech().demoPlay) << "the recording takes no voice after the run";
}

}  // namespace
}  // namespace tolvex::test
