/*
 * Exercises the device field and the speed line, which meet in two shared places: the settings
 * draft, where a picked device lands, and the store of measured speeds. Most tests record a figure
 * and then read the texts, buttons and named widgets that result. The last one replaces the real
 * measurement with a run that holds still, so that the state during a measurement can be
 * inspected. Helpers that read the speed line rely on `line` having been the latest thing shown.
 */
#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/DeviceSpeedStore.hpp"
#include "ModelFiles/DiagnosticsRun.hpp"
#include "SettingsWindow/ModelDeviceField.hpp"
#include "SettingsWindow/ModelSpeedLine.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "Tolvex/SettingsWindow/ModelCardsFixture.hpp"
#include "support/qt/DrivenWindow.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;

// Offers two devices unless told otherwise; the class below turns the GPU off.
class ModelFieldsTest : public test::ModelCardsFixture {
protected:
    explicit ModelFieldsTest(bool gpu = true) : ModelCardsFixture(gpu) {}

    // Stores one measurement and redraws, so widgets already on show have reacted when it returns.
    // A failed run is recorded with `failed` set, whatever the figure.
    void record(ModelEngine engine, const std::string& model, EngineDevice device, double figure, bool failed = false) {
        DeviceSpeed speed;
        speed.engine = engine;
        speed.model = model;
        speed.device = device;
        speed.figure = figure;
        speed.failed = failed;
        // Fixed so that the expected texts can name the date. Noon UTC falls on March 14 in time
        // zones from UTC-12 up to just under UTC+12.
        speed.at = std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + 12h;
        state->models().deviceSpeeds().record(speed);
        redraw();
    }

    ModelDiagnostics::Model model(ModelEngine engine, const std::string& id) const {
        // The device list comes from the state, so it follows the `gpu` choice made in the
        // constructor.
        return {engine, id, "Model", state->models().modelDevices().options()};
    }

    ModelSpeedLine* line(ModelEngine engine, const std::string& id) {
        // Replaces and destroys whatever was shown before.
        return show(new ModelSpeedLine(state->ui(), state->models(), *draft, engine, model(engine, id)), 900);
    }

    // What the line shows: its texts, in order.
    std::vector<std::string> lineTexts() const {
        // The cast is unchecked: `shown` is a plain QWidget pointer, so `line` must have been the
        // last call to `show`.
        auto* line = static_cast<ModelSpeedLine*>(shown.get());
        return texts(line->shownForm());
    }
    // Null when the button is absent or hidden.
    DSButton* measureButton(const std::string& anchor) const {
        auto* line = static_cast<ModelSpeedLine*>(shown.get());
        return visible<DSButton>(line->shownForm(), QString::fromStdString(anchor));
    }

    // Looked up rather than written out, so the expected texts carry the same name as the widgets.
    std::string gpu() const { return DeviceNames::name(EngineDevice::gpu, state->ui().t()); }
};

class OneDeviceFieldsTest : public ModelFieldsTest {
protected:
    OneDeviceFieldsTest() : ModelFieldsTest(false) {}
};

TEST_F(OneDeviceFieldsTest, TheDeviceFieldIsLeftOutWithOneDeviceButTheSpeedLineStays) {
    auto* card = show(new QWidget);
    auto* field = new ModelDeviceField(state->ui(), state->models(), *draft, ModelEngine::translation, modelId, card);
    // The field is checked before `line` is called further down, because that call destroys this
    // card and the field with it.
    redraw();
    EXPECT_FALSE(field->isVisible());
    // Beyond being hidden, the field holds no settings row at all.
    EXPECT_EQ(field->findChild<SettingsField*>(), nullptr);

    record(ModelEngine::translation, modelId, EngineDevice::cpu, 0.8);
    line(ModelEngine::translation, modelId);
    // Figures under one second keep two decimals, so 0.8 reads "0.80".
    EXPECT_EQ(lineTexts(), std::vector<std::string>{"0.80 s per sentence (Processor) · measured Mar 14, 2026"});
}

TEST_F(ModelFieldsTest, TheAutomaticEntryNamesTheDeviceTheChoiceWouldTake) {
    struct Row {
        ModelEngine engine;
        std::optional<std::string> model;
        std::string shown;  // the select's title with the setting automatic
        const char* hint;
    };
    // With nothing measured, translation and recognition go to the GPU, while voice stays on the
    // processor although a GPU is there. Recognition is also tried without a model.
    const std::vector<Row> rows{
        {ModelEngine::translation, modelId, "Automatic (" + gpu() + ")", "device.hint"},
        {ModelEngine::voice, "supertonic-3", "Automatic (Processor)", "device.hintVoice"},
        {ModelEngine::recognition, std::nullopt, "Automatic (" + gpu() + ")", "device.hint"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(rawValue(row.engine)));
        auto* field = show(new ModelDeviceField(state->ui(), state->models(), *draft, row.engine, row.model));
        // The field is found by its anchor, for example "device.voice", which is built from the
        // engine's raw value.
        auto* select = field->findChild<QWidget*>("device." + QString::fromStdString(std::string(rawValue(row.engine))))
                           ->findChild<DSSelectBase*>();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->shownText(), row.shown);
        EXPECT_TRUE(showsText(field, state->ui().t()(row.hint)));
        EXPECT_TRUE(showsText(field, "Runs on"));
    }
    // A measurement that finds the processor faster turns the automatic choice to it.
    auto* field = show(new ModelDeviceField(state->ui(), state->models(), *draft, ModelEngine::translation, modelId));
    // The field is already on show, so it has to follow the store while alive. Figures are seconds
    // per unit and the lower one wins: 0.5 on the processor beats 2.0 on the GPU.
    record(ModelEngine::translation, modelId, EngineDevice::cpu, 0.5);
    record(ModelEngine::translation, modelId, EngineDevice::gpu, 2.0);
    EXPECT_EQ(field->findChild<DSSelectBase*>()->shownText(), "Automatic (Processor)");
}

TEST_F(ModelFieldsTest, ADevicePickedInTheDraftMovesTheSpeedLineBeforeSave) {
    record(ModelEngine::translation, modelId, EngineDevice::cpu, 0.5);
    record(ModelEngine::translation, modelId, EngineDevice::gpu, 2.0);
    // The file's bytes before the pick, compared again at the end to show that only the draft
    // changed.
    const auto stored = test::readFile(support() / "config.json");
    test::DrivenWindow window({700, 400});
    window.column()->addWidget(
        new ModelDeviceField(state->ui(), state->models(), *draft, ModelEngine::translation, modelId));
    // Field and line get the same draft and are otherwise unconnected here, so a pick can reach
    // the line only through shared state.
    auto* speed = new ModelSpeedLine(state->ui(), state->models(), *draft, ModelEngine::translation,
                                     model(ModelEngine::translation, modelId));
    window.column()->addWidget(speed);
    window.showActive();
    redraw();
    // Automatic takes the faster processor.
    EXPECT_EQ(speed->device(), EngineDevice::cpu);
    EXPECT_EQ(texts(speed->shownForm()).front(), "0.50 s per sentence (Processor) · measured Mar 14, 2026");

    // Down twice: past the processor to the GPU.
    window.click(window.findChild<QWidget*>("device.translation")->findChild<DSSelectBase*>());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    window.key(Qt::Key_Down);
    window.key(Qt::Key_Down);
    window.key(Qt::Key_Return);
    redraw();
    // An absent value becomes an empty JSON string, so the check fails with a readable message
    // instead of throwing.
    EXPECT_EQ(draft->value("translationDevice").value_or(nlohmann::json("")), "gpu");
    EXPECT_EQ(speed->device(), EngineDevice::gpu);
    // The line now shows the GPU's own figure. From one second up there is one decimal, hence
    // "2.0" and not "2.00".
    EXPECT_EQ(texts(speed->shownForm()).front(), "2.0 s per sentence (" + gpu() + ") · measured Mar 14, 2026");
    EXPECT_EQ(test::readFile(support() / "config.json"), stored);
}

TEST_F(OneDeviceFieldsTest, TheFigureIsRatedByItsEnginesLimits) {
    struct Row {
        ModelEngine engine;
        double figure;
        const char* rating;
        const char* text;  // the figure as shown
    };
    // Upper limits are inclusive: for translation 1.0 is still fast and 2.5 still fine. The rating
    // uses the unrounded figure, so 2.51 is slow although it reads "2.5". Decimals also depend on
    // the unrounded figure: 0.456 gives "0.46", 9.96 gives "10.0" because it is under ten, and
    // 12.5 gives "13".
    const std::vector<Row> rows{
        {ModelEngine::translation, 1.0, "fast", "1.0"},    {ModelEngine::translation, 2.5, "fine", "2.5"},
        {ModelEngine::translation, 2.51, "slow", "2.5"},   {ModelEngine::recognition, 3.0, "fast", "3.0"},
        {ModelEngine::recognition, 6.0, "fine", "6.0"},    {ModelEngine::voice, 2.0, "fine", "2.0"},
        {ModelEngine::translation, 0.456, "fast", "0.46"}, {ModelEngine::recognition, 3.14, "fine", "3.1"},
        {ModelEngine::recognition, 9.96, "slow", "10.0"},  {ModelEngine::voice, 12.5, "slow", "13"},
    };
    for (const auto& row : rows) {
        const std::string engine(rawValue(row.engine));
        SCOPED_TRACE(engine + " " + std::to_string(row.figure));
        // Rows of one engine reuse the same model and device, so the line has to show the latest
        // record and not an earlier row's.
        record(row.engine, "m", EngineDevice::cpu, row.figure);
        auto* shownLine = line(row.engine, "m");
        auto* form = shownLine->shownForm();
        // The rating is part of the object name, for example "rating.fine.voice.m", so finding the
        // widget proves the rating.
        EXPECT_NE(form->findChild<QWidget*>(
                      QString::fromStdString("rating." + std::string(row.rating) + "." + engine + ".m")),
                  nullptr);
        const bool slow = std::string(row.rating) == "slow";
        // Compared in both directions: the extra text must be there for a slow figure and missing
        // for the others.
        EXPECT_EQ(form->findChild<QWidget*>(QString::fromStdString("slow.text." + engine + ".m")) != nullptr, slow);
        const auto shownTexts = texts(form);
        ASSERT_FALSE(shownTexts.empty());
        // Stops at "per" because the unit after it differs between engines.
        EXPECT_TRUE(shownTexts.front().starts_with(std::string(row.text) + " s per")) << shownTexts.front();
        auto* again = measureButton("measure." + engine + ".m");
        ASSERT_NE(again, nullptr);
        // Once a figure exists, measuring again is offered in the quieter style.
        EXPECT_EQ(again->buttonStyle().variant, DSVariant::ghost);
    }
    EXPECT_EQ(ModelSpeedLine::color(SpeedRating::fine), SkinColors::current().warning);
}

TEST_F(OneDeviceFieldsTest, AMissingOrFailedMeasurementOffersTheButtonInItsStyle) {
    // Nothing is recorded for this model yet, so the line starts in its unmeasured state with the
    // more prominent button.
    line(ModelEngine::voice, "m");
    EXPECT_EQ(lineTexts(), std::vector<std::string>{"Not measured yet"});
    auto* measure = measureButton("measure.voice.m");
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->buttonStyle().variant, DSVariant::secondary);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(measure)->text(QAccessible::Name), "Measure");

    // The line stays alive and must move to the failed state. The text names the device, and the
    // zero figure is not shown.
    record(ModelEngine::voice, "m", EngineDevice::cpu, 0, true);
    EXPECT_EQ(lineTexts(), std::vector<std::string>{"The measurement on Processor did not finish"});
    // Looked up again, since the redraw may have deleted the earlier button.
    measure = measureButton("measure.voice.m");
    ASSERT_NE(measure, nullptr);
    EXPECT_EQ(measure->buttonStyle().variant, DSVariant::ghost);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(measure)->text(QAccessible::Name), "Measure again");
}

// A measurement whose first unit waits until the test lets it go or the measurement is stopped.
class HeldRun : public DiagnosticsRun {
public:
    // Keeps a reference, so the flag must outlive the run.
    explicit HeldRun(std::atomic<bool>& release) : release_(release) {}
    double scale() const override { return 1; }
    // Polls both the flag and the stop token every millisecond. Without the token check a
    // cancelled run would never end while the flag is false; the exception reports the stop as a
    // cancellation and not as a finished unit.
    void run(int, std::stop_token stop) override {
        while (!release_) {
            if (stop.stop_requested()) throw CancellationError();
            std::this_thread::sleep_for(1ms);
        }
    }
    void close() noexcept override {}

private:
    std::atomic<bool>& release_;
};

TEST_F(OneDeviceFieldsTest, AMeasurementUnderWayShowsItsProgressAndItsDeviceOnlyOnItsOwnLine) {
    // Stays false for the whole test, so the first measurement lasts until Cancel stops it. It is
    // atomic because the run may read it on another thread.
    std::atomic<bool> release = false;
    auto& diagnostics = state->models().diagnostics();
    // Opens the held run in place of a real engine, whichever target is asked for.
    diagnostics.openForTesting = [&](const DiagnosticsTarget&, std::stop_token) -> std::unique_ptr<DiagnosticsRun> {
        return std::make_unique<HeldRun>(release);
    };
    diagnostics.inUseForTesting = [] { return false; };
    test::DrivenWindow window({700, 300});
    auto* running = new ModelSpeedLine(state->ui(), state->models(), *draft, ModelEngine::voice,
                                       model(ModelEngine::voice, "first"));
    auto* waiting = new ModelSpeedLine(state->ui(), state->models(), *draft, ModelEngine::voice,
                                       model(ModelEngine::voice, "second"));
    window.column()->addWidget(running);
    window.column()->addWidget(waiting);
    window.showActive();
    redraw();
    QTest::mouseClick(visible<DSButton>(running->shownForm(), "measure.voice.first"), Qt::LeftButton);
    // The first model's run never finishes by itself, so this one has to wait its turn.
    QTest::mouseClick(visible<DSButton>(waiting->shownForm(), "measure.voice.second"), Qt::LeftButton);
    // The device is known only once the measurement is under way, and the expected text needs it.
    ASSERT_TRUE(pump([&] {
        redraw();
        return diagnostics.currentDevice(ModelEngine::voice, "first").has_value();
    }));
    const auto& progress = diagnostics.progress();
    ASSERT_TRUE(progress);
    // Computed from the live progress instead of assuming a number, with the share rounded to a
    // whole percent: 0.25 would read "25%".
    const auto percent = std::to_string(std::llround(progress->share() * 100)) + "%";
    // Both lines show the same percentage, but only the model being measured names its device.
    EXPECT_EQ(running->measuringText(), "Measuring… " + percent + " · Processor");
    EXPECT_EQ(waiting->measuringText(), "Measuring… " + percent);
    EXPECT_NE(running->shownForm()->findChild<QWidget*>("measuring.voice.first"), nullptr);
    EXPECT_NE(waiting->shownForm()->findChild<QWidget*>("measuring.voice.second"), nullptr);

    // Cancel drops the waiting model too: both lines offer the measurement again.
    auto* cancel = visible<DSButton>(running->shownForm(), "speed:cancel");
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancelling only asks for a stop; the run notices at its next poll. Waiting until nothing is
    // busy also makes sure that no run still reads the local flag when the test ends.
    ASSERT_TRUE(pump([&] {
        redraw();
        return !diagnostics.busy();
    }));
    EXPECT_NE(visible<DSButton>(running->shownForm(), "measure.voice.first"), nullptr);
    EXPECT_NE(visible<DSButton>(waiting->shownForm(), "measure.voice.second"), nullptr);
    // With the progress gone, the text falls back to zero and names no device.
    EXPECT_EQ(running->measuringText(), "Measuring… 0%");
}

}  // namespace
}  // namespace tolvex
