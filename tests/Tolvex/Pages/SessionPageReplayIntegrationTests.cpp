// The session page's player card replaying a real recording: decoded by audio_decoder, played on the tests' own
// sound server and heard on its sink's monitor.

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "App/HelperBinaries.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Pages/SessionPlayerCard.hpp"
#include "Pages/Waveform.hpp"
#include "Tolvex/Pages/HeardTones.hpp"
#include "Tolvex/Pages/SessionPageFixture.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ProcessWatch.hpp"
#include "support/PulseAudioFixture.hpp"
#include "support/SinkMonitor.hpp"

namespace tolvex::test {
namespace {

// Plays a two-part session, 440 Hz in the first second and 880 Hz in the next, with 660 Hz on the
// spoken-translation track, and judges playback by which tones the monitor heard, when and for how
// long.
class SessionPageReplay : public AppStateFixture {
protected:
    SessionPageReplay() {
        resetKit();
        state = make();
        id = HeardTones::twoToneSession(state->records().sessions());
    }
    ~SessionPageReplay() override {
        page.reset();
        HelperBinaries::directory.reset();
        resetKit();
    }

    // The page with the app's own decoding and playback.
    SessionPage& open() {
        page = std::make_unique<SessionPage>(state->ui(), state->settings(), state->models(), state->records(),
                                             state->workspace(), state->links(), state->account(), id);
        page->resize(1100, 700);
        page->show();
        // EXPECT rather than ASSERT, since ASSERT returns from the function without a value and
        // this one returns a reference.
        EXPECT_TRUE(settleUntil(*main, [&] { return page->landed() == page->loads(); }));
        return *page;
    }
    SessionPlayerCard* card() const { return qobject_cast<SessionPlayerCard*>(page->playerCard()); }

    // Plays until the player has started and ended again, then lets the monitor take the tail.
    void playToTheEnd() {
        // Waiting for the start first matters: isPlaying() is false before playback too, so the
        // second wait alone would end at once.
        ASSERT_TRUE(settleUntil(*main, [&] { return page->player().isPlaying(); }));
        ASSERT_TRUE(settleUntil(*main, [&] { return !page->player().isPlaying(); }));
        const std::size_t heardAtEnd = monitor.samples().size();
        ASSERT_TRUE(waitFor([&] { return monitor.samples().size() >= heardAtEnd + 4800; }));
    }
    double secondsOf(double frequency) const { return HeardTones::secondsOf(monitor.samples(), frequency); }
    std::optional<double> firstHeard(double frequency) const {
        return HeardTones::firstHeard(monitor.samples(), frequency);
    }

    // Members are destroyed in reverse order, so the page and the monitor are gone before the
    // sound server they use.
    PulseAudioFixture pulse;
    std::unique_ptr<CountingState> state;
    std::string id;
    SinkMonitor monitor{dir / "heard.raw"};
    std::unique_ptr<SessionPage> page;
};

TEST_F(SessionPageReplay, ThePlayButtonPlaysBothPartsInOrderAndEndsAtTheStart) {
    open();
    ASSERT_TRUE(card());
    EXPECT_EQ(card()->time()->text(), "0:00 / 0:02");
    // Recording starts before the click so that the beginning of the first tone is not missed.
    ASSERT_TRUE(monitor.start());
    card()->playButton()->click();
    ASSERT_TRUE(settleUntil(*main, [&] { return card()->playButton()->showsPause(); }));
    playToTheEnd();
    EXPECT_DOUBLE_EQ(page->player().position(), 0);
    EXPECT_FALSE(card()->playButton()->showsPause());
    EXPECT_EQ(card()->time()->text(), "0:00 / 0:02");
    const auto low = firstHeard(440);
    const auto high = firstHeard(880);
    ASSERT_TRUE(low && high);
    EXPECT_LT(*low, *high);
    EXPECT_NEAR(secondsOf(440), 1.0, 0.25);
    EXPECT_NEAR(secondsOf(880), 1.0, 0.25);
}

TEST_F(SessionPageReplay, AtOneAndAHalfEachPartIsShorterAtTheSamePitch) {
    open();
    ASSERT_TRUE(card());
    page->player().setRate(1.5);  // what the speed menu's 1.5x writes
    ASSERT_TRUE(monitor.start());
    card()->playButton()->click();
    playToTheEnd();
    // At 1.5x one second lasts about 0.67 s. Faster playback that raised the pitch would turn 440
    // Hz into 660 Hz, and this check would hear almost nothing at 440.
    EXPECT_NEAR(secondsOf(440), 1.0 / 1.5, 0.2);
    EXPECT_NEAR(secondsOf(880), 1.0 / 1.5, 0.2);
}

TEST_F(SessionPageReplay, AWaveformClickInTheSecondPartPlaysItsTone) {
    open();
    ASSERT_TRUE(card());
    ASSERT_TRUE(monitor.start());
    card()->playButton()->click();
    ASSERT_TRUE(settleUntil(*main, [&] { return page->player().position() > 0.1; }));
    Waveform* waveform = card()->waveform();
    // The click lands at 0.6 of the width, which is 1.2 s of the 2 s recording, so about 0.8 s of
    // the second tone remains. The first tone is heard just for the short time before the click.
    QTest::mouseClick(waveform, Qt::LeftButton, {},
                      QPoint(int(waveform->width() * 0.6), waveform->rect().center().y()));
    playToTheEnd();
    EXPECT_LT(secondsOf(440), 0.45);
    EXPECT_NEAR(secondsOf(880), 0.8, 0.25);
}

TEST_F(SessionPageReplay, TheTrackSwitchGoesOnInTheVoiceAtTheSamePlace) {
    open();
    ASSERT_TRUE(card() && card()->trackSwitch());
    ASSERT_TRUE(monitor.start());
    card()->playButton()->click();
    ASSERT_TRUE(settleUntil(*main, [&] { return page->player().position() >= 0.5; }));
    // This is where the voice takes over: after a switch at 0.5 s, 1.5 s of the 2 s voice track
    // are left to hear.
    const double place = page->player().position();
    card()->trackSwitch()->press(1);
    EXPECT_EQ(page->player().current(), page->voiceRecordings()[0].url);
    playToTheEnd();
    const auto low = firstHeard(440);
    const auto switched = firstHeard(660);
    ASSERT_TRUE(low && switched);
    EXPECT_LT(*low, *switched);
    EXPECT_LT(secondsOf(880), 0.15);  // the heard track's second part never played
    EXPECT_NEAR(secondsOf(660), 2.0 - place, 0.3);
}

TEST_F(SessionPageReplay, WithoutTheDecoderThereIsNoPlayerCard) {
    // The folder is made but stays empty, so the page finds no decoder there. The destructor
    // resets this static path for the next test.
    HelperBinaries::directory = dir / "no-helpers";
    std::filesystem::create_directories(*HelperBinaries::directory);
    open();
    EXPECT_TRUE(page->recordings().empty());
    EXPECT_FALSE(page->playerCard());
}

}  // namespace
}  // namespace tolvex::test
