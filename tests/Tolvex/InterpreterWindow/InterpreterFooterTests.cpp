/*
 * Checks the line at the foot of the interpreter window, and the small drawing and button rules
 * that go with it. A service object holds the state: tests set its status, language, lag and
 * levels, and read back the text, the accessible value of the meter or the look of the marks. The
 * heights of bars and the opacity of the stop button are plain functions and are tested by value,
 * without a window.
 */
#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

#include "InterpreterKit/InterpreterLevelBars.hpp"
#include "InterpreterPage/StopButtonStyle.hpp"
#include "InterpreterWindow/InterpreterFooter.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;

class InterpreterFooterTest : public ViewFixture {};

TEST_F(InterpreterFooterTest, TheStatusTextSaysWhatIsHeard) {
    struct Row {
        Status status;
        bool muted;
        std::string sourceLang;
        std::optional<std::string> detected;
        std::optional<double> lag;
        std::string text;
    };
    const std::string english = "English";
    // Built with the UI's own number format, so the decimal mark and the rounding match what the
    // footer writes.
    const std::string lag = text("interp.lag", {{"seconds", state->ui().decimal(1.25, 1, 1)}});
    // The rows fix an order of precedence. The status comes first: idle and error hide the lag,
    // and finishing and starting hide the mute. While listening, mute hides language and lag. A
    // chosen language beats a detected one: "en" with "ru" detected reads English. Under "auto"
    // the detected language is shown, and without one the lag stands alone, or the plain listening
    // text if there is no lag.
    for (const Row& row : std::vector<Row>{
             {Status::idle, false, "en", std::nullopt, std::nullopt, text("interp.idle")},
             {Status::error, false, "en", std::nullopt, 1.25, text("interp.idle")},
             {Status::finishing, true, "en", std::nullopt, std::nullopt, text("interp.finishing")},
             {Status::starting, true, "en", std::nullopt, std::nullopt, text("interp.starting")},
             {Status::listening, true, "en", std::nullopt, 1.25, text("interp.inputMuted")},
             {Status::listening, false, "auto", std::nullopt, std::nullopt, text("interp.listening")},
             {Status::listening, false, "auto", "en", std::nullopt, english},
             {Status::listening, false, "auto", std::nullopt, 1.25, lag},
             {Status::listening, false, "en", "ru", 1.25, english + " · " + lag},
             {Status::listening, false, "xx", std::nullopt, std::nullopt, "xx"},  // not in the list: the code
         }) {
        // Each row sets all five values, so nothing is left over from the row before.
        service->setStatus(row.status);
        service->setInputMuted(row.muted);
        service->sourceLang.set(row.sourceLang);
        service->detectedLang.set(row.detected);
        service->lag.set(row.lag);
        // Finishing does not count as running, yet it has a text of its own.
        const bool running = row.status == Status::listening || row.status == Status::starting;
        EXPECT_EQ(InterpreterFooter::heard(state->ui(), *service, running), row.text)
            << int(row.status) << row.sourceLang;
    }
}

// A reader hears the meter as a progress bar named for the input, holding the latest level while the interpreter
// runs and nothing otherwise.
TEST_F(InterpreterFooterTest, TheMeterReadsAsAProgressBarHoldingTheLatestLevel) {
    InterpreterFooter footer(state->ui(), state->settings(), *service, service->liveSession(), [] {});
    QAccessibleInterface* meter = nullptr;
    for (QWidget* child : footer.findChildren<QWidget*>()) {
        // The query may give null for a child, so the result is tested before its role is read.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(child);
        if (read && read->role() == QAccessible::ProgressBar) meter = read;
    }
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->text(QAccessible::Name).toStdString(), text("interp.inputLevel"));
    InterpreterService::Levels levels{};
    // The last element is the newest level, the one that is read out.
    levels.back() = 0.4F;
    service->levels.assign(levels);
    QAccessibleValueInterface* value = meter->valueInterface();
    ASSERT_NE(value, nullptr);
    // A level is already there, but the interpreter is idle, so the meter reads 0.
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 100);
    service->setStatus(Status::listening);
    // The same interface is read again: it takes the value live from the widget. 0.4 of full scale
    // is 40 of 100, and the tolerance is there because 0.4F is not exactly 0.4.
    EXPECT_NEAR(value->currentValue().toDouble(), 40, 1e-4);
}

TEST_F(InterpreterFooterTest, TheFooterShowsTheStatusAndItsMarksOpenTheSettings) {
    int opened = 0;
    InterpreterFooter footer(state->ui(), state->settings(), *service, service->liveSession(), [&] { ++opened; });
    // Gives the marks a real place and size, which the clicks below depend on.
    footer.resize(535, 48);
    const auto* heard = footer.findChild<KitLabel*>("interp.footer.heard");
    EXPECT_EQ(heard->text(), text("interp.idle"));
    service->setStatus(Status::starting);
    // The label follows the status at once, with no turn of the event loop in between.
    EXPECT_EQ(heard->text(), text("interp.starting"));

    auto* saved = footer.findChild<FooterMark*>("interp.footer.saved");
    auto* recorded = footer.findChild<FooterMark*>("interp.footer.recorded");
    EXPECT_FALSE(saved->on());
    EXPECT_EQ(saved->accessibleName().toStdString(), text("interp.sessionNotSaved"));
    EXPECT_EQ(recorded->symbol(), "record.circle");
    EXPECT_EQ(recorded->accessibleName().toStdString(), text("interp.recordOff"));
    // Recording now wins over a setting switched off since.
    service->recordingSpeech.set(true);
    EXPECT_TRUE(recorded->on());
    EXPECT_EQ(recorded->symbol(), "record.circle.fill");
    EXPECT_EQ(recorded->accessibleName().toStdString(), text("interp.recordingNow"));

    QTest::mouseClick(saved, Qt::LeftButton);
    QTest::mouseClick(recorded, Qt::LeftButton, {}, QPoint(1, 1));  // the whole square takes the tap
    EXPECT_EQ(opened, 2);
}

TEST(InterpreterFooter, BarsAreMeasuredWithinTheirLimits) {
    struct Row {
        float level;
        double height;
    };
    // The height is 18 times the level, kept within 3 and 18: 0.5 gives 9, 0.1 would give 1.8 and
    // becomes 3, and 2.0 stops at 18. NaN needs care, since it compares false with both limits and
    // would pass through a plain clamp.
    for (const Row& row : std::vector<Row>{{0.5f, 9}, {0.1f, 3}, {2.0f, 18}, {NAN, 3}, {-1.0f, 3}})
        EXPECT_DOUBLE_EQ(InterpreterFooter::barHeight(row.level), row.height) << row.level;
}

TEST(InterpreterLevelBars, NineBarsForTheLastNineLevels) {
    using Heights = std::array<double, InterpreterLevelBars::count>;
    // A bar is 4 plus 14 times the level, with the level held at 1: 0.5 gives 11 and 2 gives 18.
    // With fewer than nine levels the bars fill from the front and the rest stay at 4.
    EXPECT_EQ(InterpreterLevelBars::heights({0.5f, 0, 2}, true), (Heights{11, 4, 18, 4, 4, 4, 4, 4, 4}));
    std::vector<float> twenty(20, 0);
    for (int i = 0; i < 20; ++i) twenty[i] = i / 20.0f;
    const Heights last = InterpreterLevelBars::heights(twenty, true);
    // Of twenty levels the last nine count, index 11 to 19. The newest, 0.95, gives 4 + 13.3 =
    // 17.3.
    for (int i = 0; i < InterpreterLevelBars::count; ++i) EXPECT_NEAR(last[i], 4 + 14 * twenty[11 + i], 1e-4) << i;
    Heights flat;
    flat.fill(4);
    // When switched off, the bars lie flat whatever the levels are.
    EXPECT_EQ(InterpreterLevelBars::heights(twenty, false), flat);
}

TEST(StopButtonStyle, DisabledAndPressedLooksFade) {
    // The arguments are enabled, then pressed. Disabled wins, so a press does not change the look
    // of a disabled button.
    EXPECT_DOUBLE_EQ(StopButtonStyle::opacity(false, false), 0.5);
    EXPECT_DOUBLE_EQ(StopButtonStyle::opacity(false, true), 0.5);
    EXPECT_DOUBLE_EQ(StopButtonStyle::opacity(true, true), 0.85);
    EXPECT_DOUBLE_EQ(StopButtonStyle::opacity(true, false), 1);
}

TEST(StopButtonStyle, TheKeyboardReachesTheButtonAndReturnPressesIt) {
    StopButton button("Stop");
    // TabFocus takes the focus by the Tab key but not by a click, so clicking the button leaves
    // the focus where it was.
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::keyClick(&button, Qt::Key_Return);
    // keyClick sends both a press and a release, so a button that acted on each would count 2.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tolvex::test
