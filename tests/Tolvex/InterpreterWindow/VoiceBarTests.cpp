#include <QTest>
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterWindow/VoiceBar.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

// The voice model's files as a test says they are.
class StandInVoiceModels final : public SupertonicModelManager {
public:
    explicit StandInVoiceModels(const std::filesystem::path& dir)
        : SupertonicModelManager(dir, HttpConfiguration{}, {}, {}) {}
    // Read from the fields at each call, so a test can change the answer after the state has been
    // made, without making a new one.
    bool isInstalled() const override { return installed; }
    bool markerInstalled() const override { return marker; }
    void download(bool) override {}

    bool installed = false;
    bool marker = false;
};

const SettingsMap extraQuality{{"interpreterProvider", "cloud"}, {"interpreterTtsProvider", "cloud"}};

class VoiceBarTest : public ViewFixture {
protected:
    VoiceBarTest() { remake(std::nullopt); }

    // A new state in the interface language, with stand-ins for the voice's files, and a service over it.
    void remake(std::optional<std::string> language) {
        // The service is built on parts of the state, so it goes first. The language is set before
        // make(), so that the new state is built with it.
        service.reset();
        state.reset();
        switches({{"TOLVEX_UI_LANGUAGE", language}});
        auto environment = this->environment();
        environment.supertonicModels = [this](const std::filesystem::path& dir) {
            auto made = std::make_unique<StandInVoiceModels>(dir);
            voices = made.get();
            return made;
        };
        state = make(std::move(environment));
        service = std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                                state->shared(), state->links(), std::make_shared<StandInRecorder>());
        actions = std::make_unique<InterpreterActions>(state->settings(), state->models(), *service, *service,
                                                       service->speech());
    }
    ~VoiceBarTest() override { actions.reset(); }

    // The bar works on the present state, service and actions, and the caller owns it. Let it go
    // before calling remake(), as the loops do by keeping it inside one pass.
    std::unique_ptr<VoiceBar> bar() {
        auto made = std::make_unique<VoiceBar>(state->ui(), state->settings(), state->models(), service->speech(),
                                               *actions, [this] { ++modelsOpened; });
        made->resize(535, 120);
        return made;
    }

    // The anchors or kinds of the bar's controls, in order.
    static std::vector<std::string> controls(const VoiceBar& bar) {
        std::vector<std::string> names;
        // The controls sit in the bar's first direct child widget, not in the bar itself. Their
        // order here is that of children(), which is the order of creation unless something raises
        // or lowers a widget.
        const auto* host = bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
        for (QObject* child : host->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            // Layouts and other plain objects are skipped. isHidden() tells of a widget's own
            // hiding, so it works on a bar that was not shown; isVisible() would be false for
            // every control there.
            if (!widget || widget->isHidden()) continue;
            // A select is named by the text it shows, so a list also checks the chosen item. A
            // widget that merely holds a toggle counts as its outline and takes the toggle's name;
            // a toggle itself falls through to its own name.
            if (auto* select = dynamic_cast<DSSelectBase*>(widget))
                names.push_back("select " + select->shownText());
            else if (auto* toggle = widget->findChild<DSToggle*>(); toggle && !dynamic_cast<DSToggle*>(widget))
                names.push_back("outlined " + toggle->objectName().toStdString());
            else
                names.push_back(widget->objectName().toStdString());
        }
        return names;
    }

    StandInVoiceModels* voices = nullptr;
    std::unique_ptr<InterpreterActions> actions;
    int modelsOpened = 0;
};

TEST_F(VoiceBarTest, TheValuesTakeTheirDefaultsAndLimits) {
    struct Row {
        const char* what;
        SettingsMap stored;
        bool adaptive, spoken;
        // The whole struct is compared, so a row also fails when a setting changes a value it
        // should leave alone.
        VoiceBar::Values values;
    };
    const std::string auto_ = "Auto";
    const VoiceBar::Values none{};
    // Starts from the defaults, so each row names just the fields that differ from them.
    const auto with = [&](auto change) {
        VoiceBar::Values values = none;
        change(values);
        return values;
    };
    // Numbers out of range and values of a wrong type part ways here: a duck volume of 1.5 becomes
    // 1 and -0.3 becomes 0, while true is no number and leaves the default. A rate has no such
    // lower limit: 0 and -1 both give the default rate. Speaking needs the voice on as well as a
    // spoken sentence, so the first row stays at the defaults.
    for (const Row& row : std::vector<Row>{
             {"nothing stored, a sentence spoken", {}, false, true, none},
             {"voice on, spoken", {{"interpreterTtsEnabled", true}}, false, true, with([](auto& v) {
                  v.voiceOn = v.speaking = true;
              })},
             {"voice as a text", {{"interpreterTtsEnabled", "yes"}}, false, true, none},
             {"duck 1.5", {{"interpreterDuckVolume", 1.5}}, false, false, with([](auto& v) { v.duckVolume = 1; })},
             {"duck -0.3", {{"interpreterDuckVolume", -0.3}}, false, false, with([](auto& v) { v.duckVolume = 0; })},
             {"duck as a Boolean", {{"interpreterDuckVolume", true}}, false, false, none},
             {"duck off", {{"interpreterDuckOriginal", false}}, false, false, with([](auto& v) { v.duckOn = false; })},
             {"rate 0", {{"interpreterTtsRate", 0}}, false, false, none},
             {"rate -1", {{"interpreterTtsRate", -1}}, false, false, none},
             {"rate text", {{"interpreterTtsRate", "fast"}}, false, false, none},
             {"rate 1.3", {{"interpreterTtsRate", 1.3}}, false, false, with([](auto& v) { v.rate = 1.3; })},
             // The voice waits at most 2 s between phrases, and the bar says so.
             {"gap 5000", {{"interpreterTtsGapMs", 5000}}, false, false, with([](auto& v) { v.gapMs = 2000; })},
             {"adaptive", {}, true, false, with([&](auto& v) {
                  // Adaptive comes from the argument, not from the store, and puts the given word
                  // in the place of the rate's number.
                  v.adaptive = true;
                  v.rateCaption = auto_;
              })},
         }) {
        // The rows share one store, so the last row's keys are emptied first. Otherwise the false
        // of "duck off" would still hold in "rate 0", which expects the default.
        state->settings().store().save({{"interpreterTtsEnabled", nullptr},
                                        {"interpreterDuckVolume", nullptr},
                                        {"interpreterDuckOriginal", nullptr},
                                        {"interpreterTtsRate", nullptr},
                                        {"interpreterTtsGapMs", nullptr}});
        state->settings().store().save(row.stored);
        EXPECT_EQ(VoiceBar::read(state->settings().store(), row.adaptive, row.spoken, auto_), row.values) << row.what;
    }
}

TEST_F(VoiceBarTest, TheVoiceSlotDependsOnTheModelThatSpeaks) {
    struct Row {
        bool extra, marker, installed, downloading;
        VoiceBar::Slot slot;
    };
    using Slot = VoiceBar::Slot;
    // Without extra quality the installed voice decides and the marker counts for nothing; with it
    // the marker decides and the installed voice counts for nothing. When the needed one is
    // absent, a running download leaves the slot empty instead of offering another.
    for (const Row& row : std::vector<Row>{
             {false, false, true, false, Slot::voiceMenu},
             {false, true, false, false, Slot::downloadOffer},
             {false, true, false, true, Slot::empty},
             {true, true, false, false, Slot::voiceMenu},  // the watermark model alone serves the cloud voice
             {true, false, true, false, Slot::downloadOffer},
             {true, false, true, true, Slot::empty},
         }) {
        SupertonicStatus status;
        status.installed = row.installed;
        status.downloading = row.downloading;
        EXPECT_EQ(VoiceBar::slot(row.extra, row.marker, status), row.slot)
            << row.extra << row.marker << row.installed << row.downloading;
    }
}

TEST_F(VoiceBarTest, TheMenusOfferTheirChoicesInTheInterfaceLanguage) {
    struct Row {
        std::optional<std::string> language;
        std::string rate12, adaptiveMax, gap150;
    };
    translatedAsEnglish = {"de"};  // German numbers, English words
    for (const Row& row : std::vector<Row>{{"en", "1.2×", "1.8×", "0.15"}, {"de", "1,2×", "1,8×", "0,15"}}) {
        // The language belongs to the state, so each row needs a new one.
        remake(row.language);
        const auto rates = VoiceBar::rateOptions(state->ui());
        // One adaptive item, a separator and fourteen rates from 0.7 to 2.0 in steps of 0.1. Item
        // 7 is thus 0.7 + 5 × 0.1 = 1.2. The values are compared exactly, so a sum that drifts in
        // its last bit would fail.
        ASSERT_EQ(rates.size(), 16u);
        EXPECT_EQ(rates[0].value, 0.0);
        EXPECT_EQ(rates[0].title, text("interp.ttsRateAdaptive"));
        EXPECT_EQ(rates[0].detail, text("interp.ttsRateAdaptiveDesc", {{"max", row.adaptiveMax}}));
        EXPECT_EQ(rates[1].kind, DSOptionKind::separator);
        EXPECT_EQ(rates[2].value, 0.7);
        EXPECT_EQ(rates[7].value, 1.2);
        EXPECT_EQ(rates[7].title, row.rate12);
        EXPECT_EQ(rates[15].value, 2.0);

        const auto gaps = VoiceBar::gapOptions(state->ui());
        ASSERT_EQ(gaps.size(), 10u);
        EXPECT_EQ(gaps[2].title, text("interp.ttsGapShort", {{"seconds", row.gap150}}));
        // Whole seconds stand without decimals, so these two read the same in both languages.
        EXPECT_EQ(gaps[0].title, text("interp.ttsGapShort", {{"seconds", "0"}}));
        EXPECT_EQ(gaps[9].title, text("interp.ttsGapShort", {{"seconds", "2"}}));
    }
    const auto ducks = VoiceBar::duckOptions(state->ui());
    ASSERT_EQ(ducks.size(), 12u);
    // No ducking needs a value outside the volumes, since 0 is itself a volume that can be stored.
    // After the separator the items fit (index - 2) × 10 percent: item 4 is 20 %, item 11 is 90 %.
    EXPECT_EQ(ducks[0].value, -1.0);
    EXPECT_EQ(ducks[0].title, text("interp.duckNone"));
    EXPECT_EQ(ducks[1].kind, DSOptionKind::separator);
    EXPECT_EQ(ducks[4].title, "20 %");
    EXPECT_EQ(ducks[11].title, "90 %");

    const auto local = VoiceBar::voiceOptions(false);
    ASSERT_EQ(local.size(), 10u);
    EXPECT_EQ(local[0].value, "supertonic:F1");
    EXPECT_EQ(local[0].title, "Ava");
    EXPECT_EQ(local[0].icon, "figure.stand.dress");
    EXPECT_EQ(local[5].icon, "figure.stand");
    EXPECT_EQ(VoiceBar::voiceOptions(true)[2].title, "Noelle");
}

TEST_F(VoiceBarTest, TheProgressAndTheDuckNameReadAsNumbers) {
    struct Progress {
        std::int64_t received, total;
        std::string text;
    };
    // The percentage is cut, not rounded: 49,999,999 of 50,000,000 is 99.999998 % and reads 99%,
    // so 100% does not appear before the end. A total of 0 must not be divided by; one byte of it
    // reads 100%.
    for (const Progress& row : std::vector<Progress>{{12'500'000, 50'000'000, "25%"},
                                                     {49'999'999, 50'000'000, "99%"},
                                                     {1, 0, "100%"},
                                                     {1, 1, "100%"},
                                                     {0, 50, "0%"}})
        EXPECT_EQ(VoiceBar::progressText(row.received, row.total), row.text) << row.received << "/" << row.total;

    VoiceBar::Values values;
    values.duckVolume = 1.0;
    EXPECT_EQ(VoiceBar::duckAccessibleName(state->ui(), values), text("interp.duckVolume", {{"volume", "100"}}));
    values.duckVolume = 0.25;
    EXPECT_EQ(VoiceBar::duckAccessibleName(state->ui(), values), text("interp.duckVolume", {{"volume", "25"}}));
    // Ducking switched off wins over the volume of 0.25 that is still set.
    values.duckOn = false;
    EXPECT_EQ(VoiceBar::duckAccessibleName(state->ui(), values), text("interp.duckOriginal"));
}

TEST_F(VoiceBarTest, TheBarShowsItsControlsForWhatHolds) {
    struct Row {
        const char* what;
        SettingsMap stored;
        bool installed, marker, downloading;
        std::vector<std::string> controls;
    };
    // The gap shown when none is stored.
    const std::string gap250 = "select " + text("interp.ttsGapShort", {{"seconds", "0.25"}});
    // What a stored gap of 5000 ms shows, once limited to 2000 ms. In the same row a duck volume
    // of 1.0 shows as 90 %, the highest item of its menu.
    const std::string gap2 = "select " + text("interp.ttsGapShort", {{"seconds", "2"}});
    for (const Row& row : std::vector<Row>{
             {"voice off", {}, true, true, false, {"interp.tts", "interp.autoscroll"}},
             {"voice on",
              {{"interpreterTtsEnabled", true}},
              true,
              false,
              false,
              {"interp.tts", "select Ava", "select 1.0×", gap250, "select 20 %", "interp.highlight",
               "interp.autoscroll"}},
             {"no voice",
              {{"interpreterTtsEnabled", true}, {"interpreterTtsGapMs", 5000}, {"interpreterDuckVolume", 1.0}},
              false,
              false,
              false,
              {"interp.tts", "interp.voiceOffer", "select 1.0×", gap2, "select 90 %", "interp.highlight",
               "interp.autoscroll"}},
             {"downloading",
              {{"interpreterTtsEnabled", true}, {"interpreterDuckOriginal", false}},
              false,
              false,
              true,
              {"interp.tts", "select 1.0×", gap250, "interp.ttsProgress", "select " + text("interp.duckNone"),
               "interp.highlight", "interp.autoscroll"}},
             {"extra quality with the watermark",
              {{"interpreterTtsEnabled", true},
               {"interpreterTtsVoice", "supertonic:F3"},
               {"interpreterProvider", "cloud"},
               {"interpreterTtsProvider", "cloud"}},
              false,
              true,
              false,
              {"interp.tts", "select Noelle", "select 1.0×", gap250, "select 20 %", "interp.highlight",
               "interp.autoscroll"}},
         }) {
        remake(std::nullopt);
        // Emptied after the new state is made and before the row is saved, so that no value of an
        // earlier row counts in this one.
        for (const char* key : {"interpreterTtsGapMs", "interpreterDuckVolume", "interpreterDuckOriginal",
                                "interpreterTtsVoice", "interpreterProvider", "interpreterTtsProvider"})
            state->settings().store().save({{key, nullptr}});
        state->settings().store().save(row.stored);
        voices->installed = row.installed;
        voices->marker = row.marker;
        SupertonicStatus status;
        status.installed = row.installed;
        status.downloading = row.downloading;
        status.received = 12'500'000;
        status.total = 50'000'000;
        state->models().supertonicStatus.set(status);
        // A fixed rate makes the rate menu read 1.0×; a rate of 0 would read as the word for
        // automatic.
        state->settings().save({{"interpreterTtsRate", 1.0}});
        auto shown = bar();
        EXPECT_EQ(controls(*shown), row.controls) << row.what;
        if (row.downloading) {
            // 12,500,000 of 50,000,000 bytes is 25 %.
            auto* percent = shown->findChild<QWidget*>("interp.ttsProgress")->findChild<KitLabel*>();
            EXPECT_EQ(percent->text(), "25%");
        }
    }
}

TEST_F(VoiceBarTest, TheRateMenuShowsAutoOrTheStoredRate) {
    state->settings().store().save({{"interpreterTtsEnabled", true}});
    // With the voice installed the bar begins with the voice menu, which makes the rate menu the
    // second select. Without it the offer would stand there and selects[1] would be the gap menu.
    voices->installed = true;
    SupertonicStatus status;
    status.installed = true;
    state->models().supertonicStatus.set(status);
    struct Row {
        double rate;
        std::string shown;
    };
    // A rate between two items is shown by one of them, 1.25 as 1.3×, but 2.5 lies beyond the last
    // item, 2.0, and shows an empty text.
    for (const Row& row : std::vector<Row>{
             {0, text("interp.ttsRateAuto")}, {1.2, "1.2×"}, {1.25, "1.3×"}, {2.5, ""}}) {  // matches no item
        state->settings().save({{"interpreterTtsRate", row.rate}});
        auto shown = bar();
        const auto selects = shown->findChildren<DSSelectBase*>();
        ASSERT_GE(selects.size(), 2);
        EXPECT_EQ(selects[1]->shownText(), row.shown) << row.rate;
    }
}

TEST_F(VoiceBarTest, TheVoiceSwitchIsOutlinedOnlyInAuroraWhileSpeaking) {
    state->settings().store().save({{"interpreterTtsEnabled", true}});
    struct Row {
        Skin skin;
        bool speaking;
        bool outlined;
    };
    for (const Row& row : std::vector<Row>{{Skin::aurora, true, true},
                                           {Skin::aurora, false, false},
                                           {Skin::indigo, true, false},
                                           {Skin::graphite, true, false}}) {
        Skins::setCurrent(row.skin);
        // Set before the bar is built, so the bar finds the sentence, or none, from its start.
        service->speech().setSpeakingSentence(
            row.speaking ? std::optional(InterpreterSpeech::SpeakingSentence{1, {}, 9000, "ru"}) : std::nullopt);
        auto shown = bar();
        EXPECT_EQ(shown->outlined(), row.outlined) << int(row.skin) << row.speaking;
        // The bar's answer and its widgets must agree: without the outline the ground must not
        // exist at all.
        EXPECT_EQ(shown->findChild<RoundedGround*>("interp.ttsOutline") != nullptr, row.outlined);
    }
}

TEST_F(VoiceBarTest, TheDownloadOfferOpensTheModels) {
    state->settings().store().save({{"interpreterTtsEnabled", true}});
    auto shown = bar();
    auto* offer = shown->findChild<QWidget*>("interp.voiceOffer");
    ASSERT_NE(offer, nullptr);
    auto* link = offer->findChild<QAbstractButton*>();
    link->click();
    EXPECT_EQ(modelsOpened, 1);
}

TEST_F(VoiceBarTest, PickingAChoiceSavesItAndTheBarFollows) {
    state->settings().store().save({{"interpreterTtsEnabled", true}});
    auto shown = bar();
    auto* voice = shown->findChild<DSToggle*>("interp.tts");
    voice->click();
    EXPECT_EQ(state->settings().store()["interpreterTtsEnabled"], nlohmann::json(false));
    // Widgets given up with deleteLater() stay among the children until this event reaches them.
    // No event loop runs here, so it is delivered by hand before the controls are listed again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controls(*shown), (std::vector<std::string>{"interp.tts", "interp.autoscroll"}));
    EXPECT_EQ(service->calls, std::vector<std::string>{}) << "the speaking stops, the run goes on";
}

TEST_F(VoiceBarTest, TheBarWrapsOntoASecondLineWhenNarrow) {
    state->settings().store().save({{"interpreterTtsEnabled", true}});
    auto shown = bar();
    const int wide = shown->heightForWidth(2000);
    const int narrow = shown->heightForWidth(300);
    EXPECT_GT(narrow, wide);
    shown->resize(300, narrow);
    // Showing the bar makes its layout place the controls; the geometry read below depends on
    // that.
    shown->show();
    const auto toggles = shown->findChildren<DSToggle*>();
    const QWidget* first = toggles.front();
    const QWidget* last = toggles.back();
    // QRect's bottom() is top + height - 1, so the 1 leads to the first row of pixels under the
    // toggle. A toggle at 0 with a height of 20 has its bottom at 19, and the next line may begin
    // at 20 plus the spacing.
    EXPECT_GE(last->geometry().top(), first->geometry().bottom() + 1 + VoiceBar::spacing);
}

}  // namespace
}  // namespace tolvex::test
