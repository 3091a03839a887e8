/*
 * Plays samples through DemoDictation::dictate in timed chunks and checks when the chunks are due,
 * which levels they leave and where the text arrives. The wait function passed to dictate() stores
 * each request with its continuation instead of sleeping. play() then moves the manual clock to
 * the due time, plus a chosen delay, and calls the continuation, until the done callback has
 * fired. The text comes from a scripted recogniser and lands in `inserted`.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dictation/DemoDictation.hpp"
#include "OtherApps/MemoryClipboard.hpp"
#include "Tolvex/Dictation/FinishFixture.hpp"
#include "Tolvex/Dictation/ScriptedDesktop.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A scripted dictation over the service's own final pass with a scripted recogniser; its waits are kept to be
// answered by the test, which moves the manual clock as late as it likes.
class DemoDictationTest : public FinishFixture {
protected:
    // The time of asking is kept beside the due time, so a test can tell a fixed schedule from one
    // that adds the pace to whenever the last wait ended.
    struct Wait {
        Clock::Instant due;
        Clock::Instant asked;
        std::function<void()> then;
    };

    DemoDictationTest() {
        clock.setDate(std::chrono::system_clock::now());
        // One language and no live preview, so the recogniser's call list holds just the final
        // pass.
        state->settings().store().save({{"dictationLanguage", "de"},
                                        {"dictationExtraLanguages", nlohmann::json::array()},
                                        {"dictationLivePreview", false}});
        recognizer = std::make_shared<ScriptedRecognizer>(true);
        recognizer->script({{"Hallo Welt"}});
        service->recognition().makeRecognizer = [this]() -> std::shared_ptr<SpeechRecognizer> { return recognizer; };
        // The prefix tells the service's own insertion from the function handed to dictate(),
        // which notes the bare text.
        service->insertIntoMainWindow = [this](const std::string& text) { inserted.push_back("main: " + text); };
    }

    // The pace is 0.1 s, which at 16 kHz makes chunks of 1,600 samples.
    void dictate(std::vector<float> samples, std::optional<std::int32_t> pid = std::nullopt) {
        DemoDictation::dictate(
            *service, std::move(samples), pid, [this](const std::string& text) { inserted.push_back(text); },
            [this] { done = true; }, 0.1,
            [this](Clock& on, Clock::Instant due, std::function<void()> then) {
                waits.push_back({due, on.now(), std::move(then)});
            });
    }

    // Answers each wait as it comes, `late` past its due time, until the dictation is done.
    bool play(Clock::Duration late = {}) {
        std::size_t answered = 0;
        return runUntil([&] {
            if (answered < waits.size()) {
                const Wait& wait = waits[answered++];
                // The clock is moved forwards only; a wait that is already overdue is answered at
                // the present time.
                if (wait.due + late > clock.now()) clock.advance(wait.due + late - clock.now());
                // Counted before the continuation runs, so this is the number of levels the
                // previous step left behind.
                levelCounts.push_back(service->levels().size());
                wait.then();
            }
            return done;
        });
    }

    std::shared_ptr<ScriptedRecognizer> recognizer;
    std::vector<std::string> inserted;
    std::vector<Wait> waits;
    std::vector<std::size_t> levelCounts;
    bool done = false;
};

// The amplitude is 0.04 in the first 1,600 samples and grows by 0.04 per chunk, to 0.4 in the
// tenth. The sign alternates while the size stays constant within a chunk, so its peak and its
// root mean square are the same.
std::vector<float> rising(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = (i % 2 ? -1.0f : 1.0f) * 0.04f * float(i / 1600 + 1);
    return samples;
}

TEST_F(DemoDictationTest, TenChunksAreDueFromTheStartWithoutDriftAndTheTextGoesToTheInsertFunction) {
    const auto start = clock.now();
    // Two std::function objects cannot be compared, so the name of the stored callable's type
    // stands for the function.
    const auto keptInsert = service->insertIntoMainWindow.target_type().name();
    dictate(rising(16'000));
    ASSERT_TRUE(play(30ms));
    ASSERT_EQ(waits.size(), 10u);
    for (std::size_t t = 0; t < waits.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(waits[t].due - start, std::chrono::milliseconds(100 * (t + 1)));
        // Each wake-up came 30 ms late, so every wait but the first is 30 ms short.
        EXPECT_EQ(waits[t].due - waits[t].asked, t == 0 ? 100ms : 70ms);
    }
    EXPECT_EQ(levelCounts, std::vector<std::size_t>(10, DictationService::levelCount));
    const auto& levels = service->levels();
    // A chunk appends one level of 2.2 times its amplitude. Ten chunks therefore end with 2.2 *
    // 0.40 = 0.88, the ninth (0.36) sits at index 16 and the first (0.04) at index 8, with the
    // silent starting value still before it.
    EXPECT_FLOAT_EQ(levels.back(), 0.88f);
    EXPECT_FLOAT_EQ(levels[16], 2.2f * 0.36f);
    EXPECT_FLOAT_EQ(levels[7], 0.0f);
    EXPECT_FLOAT_EQ(levels[8], 2.2f * 0.04f);
    EXPECT_EQ(recognizer->calls().size(), 1u);
    EXPECT_EQ(recognizer->calls()[0].samples, 16'000u);
    EXPECT_EQ(inserted, std::vector<std::string>{"Hallo Welt"});
    EXPECT_EQ(service->phase(), DictationService::Phase::idle);
    // The main window's insertion is the service's own again.
    EXPECT_EQ(service->insertIntoMainWindow.target_type().name(), keptInsert);
    service->insertIntoMainWindow("again");
    EXPECT_EQ(inserted.back(), "main: again");
}

TEST_F(DemoDictationTest, AShortLastChunkIsDueOnePaceAfterTheOneBefore) {
    const auto start = clock.now();
    // 4,000 samples make chunks of 1,600, 1,600 and 800. The half chunk still takes a full pace,
    // so it is due at 300 ms and not at 250.
    dictate(rising(4'000));
    ASSERT_TRUE(play());
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_EQ(waits[2].due - start, 300ms);
    EXPECT_EQ(recognizer->calls().size(), 0u) << "4,000 samples are too short to recognise";
}

TEST_F(DemoDictationTest, TooShortARecordingInsertsNothingAndReturnsToIdle) {
    dictate(rising(4'799));
    ASSERT_TRUE(play());
    EXPECT_TRUE(inserted.empty());
    EXPECT_TRUE(recognizer->calls().empty());
    EXPECT_EQ(service->phase(), DictationService::Phase::idle);
    // The main window's function must be put back on this path too, although no text was ever
    // inserted.
    service->insertIntoMainWindow("again");
    EXPECT_EQ(inserted, std::vector<std::string>{"main: again"});
}

TEST_F(DemoDictationTest, WithAProcessTheTextIsPastedThereInstead) {
    MemoryClipboard clipboard;
    ScriptedDesktop desktop;
    // Another process is in front, so the target has to be activated before the paste.
    desktop.front = 4242;
    TextSystem::system = desktop.record(clipboard);
    dictate(rising(8'000), otherPid);
    // The target is settled by the time dictate() returns, before any wait has been answered.
    EXPECT_EQ(service->insertion().target(), (DictationInsertion::Target{otherPid, false}));
    ASSERT_TRUE(play());
    EXPECT_TRUE(inserted.empty());
    const auto steps = desktop.noted();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "activate " + std::to_string(otherPid)), steps.end());
    // The clipboard and desktop are locals of this test, so what the paste left pending is dropped
    // and the queue emptied while they still exist.
    TextSystem::restoring.reset();
    main->drain();
}

}  // namespace
}  // namespace tolvex::test
