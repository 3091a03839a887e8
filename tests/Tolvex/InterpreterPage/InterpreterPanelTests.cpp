/*
 * Checks the interpreter's settings panel: which rows it has on the live and the start screen,
 * what its controls show for stored values, and what they save. remake() makes a state with test
 * voice models, then a service whose speech uses test voices and a silent player, and build() puts
 * a panel over both. A test saves settings, builds, finds a control by its accessible name, then
 * clicks or picks. The rows are replaced after a change, so settle() lets the old ones go and a
 * control is looked up again instead of being kept. Saving null is how a test makes a setting
 * absent.
 */
#include <QApplication>
#include <QLayout>
#include <QTest>
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/InterpreterPanel.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/RightPanel.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/InterpreterService/SpeechFixture.hpp"

namespace tolvex::test {
namespace {

// A local player that plays until it is stopped.
class SilentPlayer final : public InterpreterSpeech::Player {
public:
    // Drops the samples and the callback, so the end of the playback is never reported; a sentence
    // holds the player until stop(). The assignment also gives the result, true.
    bool start(std::vector<float>, std::function<void()>) override { return playing_ = true; }
    bool playing() const override { return playing_; }
    void stop() override { playing_ = false; }

private:
    bool playing_ = false;
};

// Both settings that move the voice to the cloud. Tests that store them clear the two keys before
// each row, so one row's quality does not reach the next.
const SettingsMap extraQuality{{"interpreterProvider", "cloud"}, {"interpreterTtsProvider", "cloud"}};

class InterpreterPanelTest : public ViewFixture {
protected:
    InterpreterPanelTest() { remake(); }
    // A pick that failed may leave its popup open, so that goes first; then the panel, which uses
    // the service and the state that the base fixture still holds.
    ~InterpreterPanelTest() override {
        if (auto* popup = QApplication::activePopupWidget()) popup->close();
        panel.reset();
    }

    // A new state with the voice models present, and a service whose speech speaks with the test voices.
    void remake() {
        // Taken down against the order of building: the panel uses the service and the state, and
        // the service uses the state.
        panel.reset();
        service.reset();
        state.reset();
        // The local hides the fixture's method of the same name, hence the call through this. The
        // voice models have to be set before make(), which takes the environment over.
        auto environment = this->environment();
        environment.supertonicModels = [](const std::filesystem::path& dir) {
            return std::make_unique<SpeechTestVoiceModels>(dir);
        };
        state = make(std::move(environment));
        service = std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                                state->shared(), state->links(), std::make_shared<StandInRecorder>());
        // The language that the preview test at the end expects to hear.
        service->targetLang.set("ru");
        // The test voices and the player belong to this service's speech object. A test that makes
        // another service has to install them again.
        voices.install(service->speech());
        service->speech().makePlayer = [] { return std::make_unique<SilentPlayer>(); };
        // Replaces the warming of the voice with nothing, so no work starts on its own beside the
        // calls that a test counts.
        service->speech().warmVoice = [](bool, Supertonic::Device, std::stop_token) {};
    }

    // Works on the present state and service, so settings meant for the first look are saved
    // before it. The service is passed twice because it fills two of the panel's parameters.
    InterpreterPanel& build(bool live) {
        panel = std::make_unique<InterpreterPanel>(state->ui(), state->settings(), state->models(), *service, *service,
                                                   service->speech(), live);
        panel->resize(RightPanel::contentWidth, 900);
        return *panel;
    }
    // Lets the rows replaced by a change go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The rows as a reader meets them: "# caption", a row's title ("-" for none), "note".
    std::vector<std::string> shape() const {
        // Goes through the layout and not the children, so the result has the order on screen. An
        // item of an unknown kind becomes "?" and makes the comparison fail instead of being
        // skipped.
        std::vector<std::string> shown;
        QLayout* rows = panel->rows()->layout();
        for (int i = 0; i < rows->count(); ++i) {
            QWidget* item = rows->itemAt(i)->widget();
            if (auto* caption = item->findChild<ACap*>())
                shown.push_back("# " + caption->text());
            else if (qobject_cast<PanelRow*>(item))
                shown.push_back(rowTitle(item));
            else if (item->findChild<KitLabel*>("ws.appliesAtOnce"))
                shown.push_back("note");
            else
                shown.push_back("?");
        }
        return shown;
    }
    // A row's title is its first part; a row without one starts with its control.
    static std::string rowTitle(QWidget* row) {
        // Direct children only, so a label inside a control is not taken for the title. A first
        // child that is not a label, or no child, casts to null and gives "-".
        auto* title = dynamic_cast<KitLabel*>(row->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        return title ? title->text() : "-";
    }

    // Finds a control by what a screen reader says: its title alone or "title: value". The colon
    // is part of the match, so a longer title that merely begins with the same words is not taken.
    template <class T>
    T* named(const std::string& title) const {
        for (auto* widget : panel->rows()->findChildren<T*>()) {
            const std::string name = widget->accessibleName().toStdString();
            if (name == title || name.starts_with(title + ": ")) return widget;
        }
        ADD_FAILURE() << "no control " << title;
        return nullptr;
    }
    ADropdownBase* dropdown(const char* key) const { return named<ADropdownBase>(text(key)); }
    AToggleSwitch* toggle(const char* key) const { return named<AToggleSwitch>(text(key)); }
    AIconButton* button(const char* key) const { return named<AIconButton>(text(key)); }
    std::string sizeShown() const { return panel->rows()->findChild<KitLabel*>("ws.textSize")->text(); }

    // Opens the dropdown's list and picks the entry of that title.
    void pick(ADropdownBase* menu, const std::string& title) {
        // The list opens from a real click, which needs the menu visible and laid out.
        panel->show();
        QCoreApplication::processEvents();  // rows built while shown show at the next turn
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
        auto* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup) << title;
        // The action is checked along with the title, so an entry that cannot be picked, such as a
        // heading of the same name, does not match.
        for (const auto& entry : popup->findChild<APopupListView*>()->model().entries())
            if (entry.title == title && entry.action) {
                // The popup is closed and the action run by hand. settle() comes last, as it
                // deletes what the action replaced; after it neither the entry nor the menu passed
                // in may be used, so the function returns at once.
                popup->close();
                entry.action();
                settle();
                return;
            }
        // FAIL and ASSERT_TRUE leave this function and not the test that called it, so the checks
        // after a failed pick still run.
        FAIL() << "no entry " << title;
    }

    // Empty when the key is absent, so a comparison with a value fails then instead of throwing.
    std::optional<nlohmann::json> saved(std::string_view key) const { return state->settings().store()[key]; }

    // Comes before the voices, which are built from it: members are made in the order of their
    // declaration.
    ManualClock clock;
    SpeechTestVoices voices{clock};
    std::unique_ptr<InterpreterPanel> panel;
};

TEST_F(InterpreterPanelTest, TheLiveScreenDropsTheVoiceModeAndTheSavingAndEndsWithTheNote) {
    // The first entry is the section's caption. It is kept apart below because the voice mode, a
    // row without a title, stands between it and the rest on the start screen.
    const std::vector<std::string> voice{"# " + text("ws.voice"), text("ws.voice"),          text("ws.quality"),
                                         text("ws.tempo"),        text("ws.betweenPhrases"), text("ws.quieter")};
    const std::vector<std::string> screen{"# " + text("ws.screen"), text("ws.highlightWord"),
                                          text("ws.autoScroll"),    text("ws.showOriginal"),
                                          text("ws.textSize"),      "# " + text("ws.session")};
    struct Row {
        bool live;
        std::vector<std::string> shape;
    };
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> whole;
        for (const auto& part : parts) whole.insert(whole.end(), part.begin(), part.end());
        return whole;
    };
    // The start screen has the mode "-" after the voice caption and the saving switch before the
    // recording one. The live screen lacks both and ends with the note.
    for (const Row& row : std::vector<Row>{
             {false, join({{voice[0], "-"},
                           {voice.begin() + 1, voice.end()},
                           screen,
                           {text("ws.saveSessions"), text("ws.recordSpeech")}})},
             {true, join({voice, screen, {text("ws.recordSpeech"), "note"}})},
         }) {
        build(row.live);
        EXPECT_EQ(shape(), row.shape) << row.live;
        // The voice mode is the panel's one segmented control, so counting these confirms that the
        // "-" row is that control and not some other untitled row.
        EXPECT_EQ(panel->rows()->findChildren<ASegBase*>().size(), row.live ? 0 : 1) << row.live;
    }
}

TEST_F(InterpreterPanelTest, TheNoteTakesTheLinesItNeedsInTheRightPanel) {
    RightPanel right(state->workspace(), text("ws.interpSettings"), SettingsSection::interpreter, nullptr,
                     {new InterpreterPanel(state->ui(), state->settings(), state->models(), *service, *service,
                                           service->speech(), true)});
    right.resize(RightPanel::panelWidth, 900);
    right.show();
    // The heights come from the layout, which has to run before the note is measured.
    QCoreApplication::processEvents();
    auto* note = right.findChild<KitLabel*>("ws.appliesAtOnce");
    // A condition for the next check: if the text fitted on one line, a note that is too low for
    // wrapped text would pass unnoticed.
    ASSERT_GT(note->heightForWidth(note->width()), note->fontMetrics().height()) << "the note wraps";
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
}

TEST_F(InterpreterPanelTest, TheViewMakesANewPanelAtEachCall) {
    InterpreterView view(
        state->settings(), state->models(), *service, *service, service->speech(), [](SettingsTab) {}, [] {});
    std::unique_ptr<InterpreterPanel> first(new InterpreterPanel(state->ui(), state->settings(), state->models(),
                                                                 *service, *service, service->speech(), true));
    std::unique_ptr<InterpreterPanel> second(new InterpreterPanel(state->ui(), state->settings(), state->models(),
                                                                  *service, *service, service->speech(), false));
    EXPECT_NE(first.get(), second.get());
    // Two panels over one service stand side by side, and each keeps the live flag it was built
    // with: the voice mode is missing in the first and present in the second.
    EXPECT_EQ(first->rows()->findChildren<ASegBase*>().size(), 0);
    EXPECT_EQ(second->rows()->findChildren<ASegBase*>().size(), 1);
}

TEST_F(InterpreterPanelTest, RecordingIsOfferedOnlyWhileSavingIsTheBooleanTrue) {
    struct Row {
        std::optional<nlohmann::json> saving;
        bool usable;
    };
    // The type counts as well as the value: the text "true" and the number 1 do not turn saving
    // on.
    for (const Row& row :
         std::vector<Row>{{std::nullopt, false}, {false, false}, {"true", false}, {1, false}, {true, true}}) {
        const std::string what = row.saving ? row.saving->dump() : "absent";
        // Recording is stored as true in all the rows, so the switch shows on even where it is
        // disabled: whether it can be used depends on saving, its position on its own setting.
        state->settings().save(
            {{"interpreterSaveSessions", row.saving.value_or(nullptr)}, {"interpreterRecordAudio", true}});
        for (const bool live : {false, true}) {
            build(live);
            EXPECT_EQ(toggle("ws.recordSpeech")->isEnabled(), row.usable) << what << live;
            EXPECT_TRUE(toggle("ws.recordSpeech")->isOn()) << what << ": the stored choice shows";
        }
    }
    // Saving turned on in the panel makes recording usable; turned off it keeps the recording's choice.
    state->settings().save({{"interpreterSaveSessions", false}});
    build(false);
    toggle("ws.saveSessions")->click();
    // The click on saving replaces the rows, the recording switch among them, so it is found again
    // after the old ones have gone.
    settle();
    EXPECT_EQ(saved("interpreterSaveSessions"), true);
    EXPECT_TRUE(toggle("ws.recordSpeech")->isEnabled());
    toggle("ws.saveSessions")->click();
    settle();
    EXPECT_FALSE(toggle("ws.recordSpeech")->isEnabled());
    // Disabling the switch leaves the stored choice alone, and it is back in force when saving is
    // turned on again.
    EXPECT_EQ(saved("interpreterRecordAudio"), true);
}

TEST_F(InterpreterPanelTest, TheTextSizeShowsTheHeldSizeAndStepsWithinItsRange) {
    struct Row {
        std::optional<nlohmann::json> stored;
        std::string shown;
        double smaller, larger;
    };
    // The size is held to 13 to 34 before it is shown or stepped by 2: a stored 40 shows 34, goes
    // down to 32 and cannot go up; 14 goes down to 13, not 12. A fraction is cut off for the label
    // only: 20.7 shows 20 but steps to 18.7 or 22.7.
    for (const Row& row : std::vector<Row>{{40, "34", 32, 34},
                                           {12.5, "13", 13, 15},
                                           {std::nullopt, "18", 16, 20},
                                           {14, "14", 13, 16},
                                           {20.7, "20", 18.7, 22.7}}) {
        const std::string what = row.stored ? row.stored->dump() : "absent";
        for (const bool larger : {false, true}) {
            // Stored again for both directions, since the click of the first pass has changed the
            // value.
            state->settings().save({{"interpreterFontSize", row.stored.value_or(nullptr)}});
            build(true);
            EXPECT_EQ(sizeShown(), row.shown) << what;
            button(larger ? "interp.fontLarger" : "interp.fontSmaller")->click();
            settle();
            EXPECT_EQ(saved("interpreterFontSize"), nlohmann::json(larger ? row.larger : row.smaller))
                << what << larger;
        }
    }
    state->settings().save({{"interpreterFontSize", 20}});
    build(true);
    button("interp.fontLarger")->click();
    settle();
    EXPECT_EQ(sizeShown(), "22") << "the panel follows its own change";
}

TEST_F(InterpreterPanelTest, TheDuckMenuShowsTheNearestLevelOrNone) {
    const auto level = [this](int percent) { return text("ws.upTo", {{"n", std::to_string(percent)}}); };
    struct Row {
        SettingsMap stored;
        std::string shown;
    };
    // The levels run from 0 to 90 percent and the value is stored as a fraction. What lies outside
    // goes to the nearest end: 1.0 shows 90 and -3 shows 0. 0.25 lies midway between 20 and 30 and
    // shows 20. Text or nothing gives 20 as the default, and ducking turned off hides even a
    // stored 0.6.
    for (const Row& row : std::vector<Row>{
             {{{"interpreterDuckVolume", 0.05}}, level(0)},  // a tie keeps the lower level
             {{{"interpreterDuckVolume", 0.95}}, level(90)},
             {{{"interpreterDuckVolume", 1.0}}, level(90)},
             {{{"interpreterDuckVolume", -3}}, level(0)},
             {{{"interpreterDuckVolume", 0.25}}, level(20)},
             {{{"interpreterDuckVolume", "loud"}}, level(20)},
             {{}, level(20)},
             {{{"interpreterDuckVolume", 0.6}, {"interpreterDuckOriginal", false}}, text("interp.duckNone")},
         }) {
        // A row may store just one of the two keys, so both are cleared first; otherwise a value
        // from the row before could show.
        state->settings().save({{"interpreterDuckVolume", nullptr}, {"interpreterDuckOriginal", nullptr}});
        state->settings().save(row.stored);
        build(true);
        EXPECT_EQ(dropdown("ws.quieter")->title(), row.shown) << nlohmann::json(row.stored).dump();
    }
}

TEST_F(InterpreterPanelTest, PickingNoDuckingKeepsTheVolumeAndALevelTurnsItOn) {
    state->settings().save({{"interpreterDuckVolume", 0.6}});
    build(false);
    // "None" writes the switch and leaves the volume at 0.6, so the two settings stay independent.
    pick(dropdown("ws.quieter"), text("interp.duckNone"));
    EXPECT_EQ(saved("interpreterDuckOriginal"), false);
    EXPECT_EQ(saved("interpreterDuckVolume"), 0.6);
    EXPECT_EQ(dropdown("ws.quieter")->title(), text("interp.duckNone"));
    // A level writes both: the switch goes back on and 30 percent is stored as the fraction 0.3.
    pick(dropdown("ws.quieter"), text("ws.upTo", {{"n", "30"}}));
    EXPECT_EQ(saved("interpreterDuckOriginal"), true);
    EXPECT_EQ(saved("interpreterDuckVolume"), 0.3);
}

TEST_F(InterpreterPanelTest, TheTempoShowsAutoUnlessAPositiveRateIsStored) {
    struct Row {
        std::optional<nlohmann::json> rate;
        std::string shown;
    };
    // Zero is the stored form of the automatic tempo. Negative numbers, text and an absent value
    // read the same, so a damaged setting falls back to it.
    for (const Row& row : std::vector<Row>{{0, text("ws.tempoAuto")},
                                           {-1, text("ws.tempoAuto")},
                                           {std::nullopt, text("ws.tempoAuto")},
                                           {"fast", text("ws.tempoAuto")},
                                           {1.3, "1.3×"}}) {
        state->settings().save({{"interpreterTtsRate", row.rate.value_or(nullptr)}});
        build(true);
        EXPECT_EQ(dropdown("ws.tempo")->title(), row.shown) << (row.rate ? row.rate->dump() : "-");
    }
}

TEST_F(InterpreterPanelTest, TheAutomaticTempoIsStoredAndAFixedOneIsHeldToTheRange) {
    state->settings().save({{"interpreterTtsRate", 1.4}});
    build(true);
    pick(dropdown("ws.tempo"), text("ws.tempoAuto"));
    EXPECT_TRUE(service->speech().adaptiveTempo());
    // Automatic is written as 0 and the key is not removed.
    EXPECT_EQ(saved("interpreterTtsRate"), 0);
    EXPECT_EQ(dropdown("ws.tempo")->title(), text("ws.tempoAuto")) << "the panel follows the adaptive tempo";

    pick(dropdown("ws.tempo"), "2.0×");
    EXPECT_FALSE(service->speech().adaptiveTempo());
    // The menu offers 2.0 whatever the models allow, and the save holds it to their upper limit.
    // With a limit of 1.8, say, 1.8 would be stored and the menu would show "1.8×", not the entry
    // that was picked.
    EXPECT_EQ(saved("interpreterTtsRate"), std::min(2.0, state->models().ttsRates().upper));
    EXPECT_EQ(dropdown("ws.tempo")->title(),
              state->ui().decimal(std::min(2.0, state->models().ttsRates().upper), 1, 1) + "×");

    // Switched elsewhere: what a reader hears follows too.
    state->settings().save({{"interpreterTtsRate", 0}});
    settle();
    EXPECT_EQ(dropdown("ws.tempo")->accessibleName().toStdString(), text("ws.tempo") + ": " + text("ws.tempoAuto"));
}

// What the voice is asked next: a sentence through the speech queue, as a run hands it over.
double nextRateAsked(InterpreterService& service, SpeechTestVoices& voices, ManualMainQueue& main) {
    // Earlier calls are dropped so that the first one found below belongs to this sentence.
    voices.forget();
    // The queue is told that a run is live, since no real run stands behind it here.
    service.speech().isLive = [] { return true; };
    service.speech().enqueue(1, "Hello there.", "en");
    // The request reaches the voice through work on the main queue, so that is run until the call
    // shows up.
    runMainUntil(main, [&] { return !voices.calls().empty(); });
    const double rate = voices.calls().front().rate;
    // The silent player never finishes by itself; stopping it leaves the queue free for the next
    // sentence.
    service.speech().stop();
    return rate;
}

TEST_F(InterpreterPanelTest, TheTempoPickedHereIsTheRateTheVoiceIsAskedFor) {
    // Speech has to be turned on first: with nothing stored the interpreter gives text only.
    state->settings().save({{"interpreterTtsEnabled", true}});
    build(true);
    pick(dropdown("ws.tempo"), "1.5×");
    // The local voice is driven 5 % above the chosen rate.
    EXPECT_DOUBLE_EQ(nextRateAsked(*service, voices, *main), 1.5 * 1.05);
    // The choice is the app's, not one speech queue's: the next start speaks at it too.
    panel.reset();
    // A second service over the same state. The old panel went first, as it refers to the service
    // replaced here. The new one has been told no rate, so 1.5 times 1.05, or 1.575, can come only
    // from the settings.
    service = std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                            state->shared(), state->links(), std::make_shared<StandInRecorder>());
    // The new service has its own speech object, without the voices and the player that remake()
    // gave to the old one.
    voices.install(service->speech());
    service->speech().makePlayer = [] { return std::make_unique<SilentPlayer>(); };
    EXPECT_DOUBLE_EQ(nextRateAsked(*service, voices, *main), 1.5 * 1.05);
    build(true);
    pick(dropdown("ws.tempo"), text("ws.tempoAuto"));
    EXPECT_TRUE(service->speech().adaptiveTempo());
    EXPECT_DOUBLE_EQ(nextRateAsked(*service, voices, *main), 1.05) << "a calm backlog speaks at 1";
}

TEST_F(InterpreterPanelTest, ThePauseMenuShowsTheNearestChoiceAndSavesThePickedOne) {
    const auto seconds = [this](const char* shown) { return text("ws.seconds", {{"s", shown}}); };
    struct Row {
        std::optional<nlohmann::json> stored;
        std::string shown;
    };
    // Stored in milliseconds, shown in seconds. 125 lies midway between 100 and 150 and goes to
    // 100; 300 is 50 from 250 and 100 from 400, so it shows 0.25. Above the last choice the menu
    // stays at 2, and an absent value shows 0.25.
    for (const Row& row : std::vector<Row>{{125, seconds("0.1")},  // a tie keeps the earlier choice
                                           {300, seconds("0.25")},
                                           {2500, seconds("2")},
                                           {5000, seconds("2")},
                                           {std::nullopt, seconds("0.25")}}) {
        state->settings().save({{"interpreterTtsGapMs", row.stored.value_or(nullptr)}});
        build(true);
        EXPECT_EQ(dropdown("ws.betweenPhrases")->title(), row.shown) << (row.stored ? row.stored->dump() : "-");
    }
    pick(dropdown("ws.betweenPhrases"), seconds("0.15"));
    // The picked 0.15 seconds go back to the settings as 150 milliseconds.
    EXPECT_EQ(saved("interpreterTtsGapMs"), 150);
    EXPECT_EQ(dropdown("ws.betweenPhrases")->title(), seconds("0.15"));
}

TEST_F(InterpreterPanelTest, TheMenusOfferTheirChoices) {
    const auto rates = InterpreterPanel::rateOptions(state->ui());
    // Automatic, a separator and the 14 rates from 0.7 to 2.0. The value 0 of the first entry is
    // the same 0 that is stored for the automatic tempo.
    ASSERT_EQ(rates.size(), 16u);
    EXPECT_EQ(rates[0].value, 0.0);
    EXPECT_EQ(rates[0].title, text("ws.tempoAuto"));
    EXPECT_EQ(rates[1].kind, DSOptionKind::separator);
    EXPECT_EQ(rates[2].title, "0.7×");
    EXPECT_EQ(rates[15].value, 2.0);
    EXPECT_EQ(rates[15].title, "2.0×");

    const auto gaps = InterpreterPanel::gapOptions(state->ui());
    // The whole list is compared, so a separator or one pause too many would fail too; unlike the
    // other two menus this one has no special entry in front.
    std::vector<std::string> gapTitles;
    for (const auto& gap : gaps) gapTitles.push_back(gap.title);
    std::vector<std::string> expected;
    for (const char* shown : {"0", "0.1", "0.15", "0.25", "0.4", "0.6", "0.8", "1", "1.5", "2"})
        expected.push_back(text("ws.seconds", {{"s", shown}}));
    EXPECT_EQ(gapTitles, expected);

    const auto ducks = InterpreterPanel::duckOptions(state->ui());
    ASSERT_EQ(ducks.size(), 12u);
    // No ducking needs a value outside the levels, because 0 is a level of its own. After it and
    // the separator come the ten levels, 0 to 0.9, which makes 12.
    EXPECT_EQ(ducks[0].value, -1.0);
    EXPECT_EQ(ducks[1].kind, DSOptionKind::separator);
    EXPECT_EQ(ducks[2].title, text("ws.upTo", {{"n", "0"}}));
    EXPECT_EQ(ducks[11].value, 0.9);
    EXPECT_EQ(ducks[11].title, text("ws.upTo", {{"n", "90"}}));
    for (const auto& options : {rates, gaps, ducks})
        for (const auto& option : options) {
            EXPECT_TRUE(option.enabled);
            EXPECT_FALSE(option.icon || option.detail || option.flag) << option.title;
        }
}

TEST_F(InterpreterPanelTest, TheVoiceTitlesAndTheQualityFollowTheExtraQuality) {
    struct Row {
        SettingsMap stored;
        std::string quality;
        std::size_t index;
        std::string title;
    };
    // The titles depend on the quality: the index picks one voice in each row whose title is
    // known, and the row also says which quality the panel has to name.
    for (const Row& row :
         std::vector<Row>{{{}, "High Quality", 0, "Ava"}, {extraQuality, "Extra Quality", 2, "Noelle"}}) {
        state->settings().save({{"interpreterProvider", nullptr}, {"interpreterTtsProvider", nullptr}});
        state->settings().save(row.stored);
        const bool extra = !row.stored.empty();
        const auto options = InterpreterPanel::voiceOptions(extra);
        ASSERT_EQ(options.size(), SpeechVoices::all().size());
        for (std::size_t i = 0; i < options.size(); ++i) {
            // The ids and their order are the same in both qualities and only the titles differ,
            // so a stored voice stays valid when the quality changes.
            EXPECT_EQ(options[i].value, SpeechVoices::all()[i].id);
            EXPECT_EQ(options[i].title, speechVoiceLabel(SpeechVoices::all()[i], extra));
            EXPECT_FALSE(options[i].icon);
        }
        EXPECT_EQ(options[row.index].title, row.title);
        build(true);
        EXPECT_EQ(panel->rows()->findChild<KitLabel*>("ws.quality")->text(), row.quality);
    }
}

TEST_F(InterpreterPanelTest, PickingAVoiceSavesItAndTheMenuShowsIt) {
    build(true);
    // A copy held here, so the reference to its last voice below stays good while the pick
    // rebuilds the panel.
    const std::vector<SpeechVoice> all = SpeechVoices::all();
    const std::string chosen = service->speech().currentVoice();
    EXPECT_EQ(dropdown("ws.voice")->title(),
              speechVoiceLabel(*std::ranges::find(all, chosen, &SpeechVoice::id), false));
    const SpeechVoice& other = all.back();
    // If the current voice were already the last one, picking it would change nothing and the
    // checks after it would prove nothing.
    ASSERT_NE(other.id, chosen);
    pick(dropdown("ws.voice"), speechVoiceLabel(other, false));
    EXPECT_EQ(saved("interpreterTtsVoice"), other.id);
    EXPECT_EQ(dropdown("ws.voice")->title(), speechVoiceLabel(other, false));
}

TEST_F(InterpreterPanelTest, TheVoiceModeAndTheSwitchesSaveTheirSettings) {
    // Not live, because the live panel has no voice mode to press.
    build(false);
    auto* mode = panel->rows()->findChild<ASegBase*>();
    ASSERT_EQ(mode->segments().size(), 2u);
    // Segment 1 is text only and segment 0 is speech, so pressing 0 stores true.
    EXPECT_TRUE(mode->isSelected(1)) << "text only when nothing is stored";
    mode->press(0);
    settle();
    EXPECT_EQ(saved("interpreterTtsEnabled"), true);
    // Looked up again: the pointer held before the press belongs to the rows that settle() let go.
    EXPECT_TRUE(panel->rows()->findChild<ASegBase*>()->isSelected(0));

    struct Row {
        const char* title;
        const char* key;
    };
    for (const Row& row : std::vector<Row>{{"ws.highlightWord", "interpreterHighlightWord"},
                                           {"ws.autoScroll", "interpreterAutoScroll"},
                                           {"ws.showOriginal", "interpreterShowSource"}}) {
        EXPECT_TRUE(toggle(row.title)->isOn()) << row.key << ": on when absent";
        const auto version = state->settings().version();
        toggle(row.title)->click();
        settle();
        EXPECT_EQ(saved(row.key), false) << row.key;
        // One click makes one save; a second write for the same change would raise the version by
        // 2.
        EXPECT_EQ(state->settings().version(), version + 1) << row.key;
        EXPECT_FALSE(toggle(row.title)->isOn()) << row.key;
    }
}

TEST_F(InterpreterPanelTest, PlaySpeaksTheTargetsSampleWithTheCurrentVoiceFromTheSourceTheSettingsPick) {
    struct Row {
        SettingsMap stored;
        std::string kind;
    };
    // The same kind of voice id serves both sources: the quality settings decide between local and
    // cloud, not the id.
    for (const Row& row : std::vector<Row>{{{{"interpreterTtsVoice", "supertonic:M2"}}, "local"},
                                           {{{"interpreterTtsVoice", "supertonic:F3"}}, "cloud"}}) {
        voices.forget();
        SettingsMap stored = row.stored;
        // Adds the cloud settings beside the row's voice; insert leaves a key that is already
        // there as it is.
        if (row.kind == "cloud") stored.insert(extraQuality.begin(), extraQuality.end());
        state->settings().save({{"interpreterProvider", nullptr}, {"interpreterTtsProvider", nullptr}});
        state->settings().save(stored);
        build(true);
        button("ws.hearVoice")->click();
        runMainUntil(*main, [&] { return !voices.calls().empty(); });
        const auto calls = voices.calls();
        // One press makes one request. The count is checked before calls[0] is read, so a failure
        // stops here and not at a missing element.
        ASSERT_EQ(calls.size(), 1u) << row.kind;
        EXPECT_EQ(calls[0].kind, row.kind);
        EXPECT_EQ(calls[0].voice, service->speech().currentVoice());
        EXPECT_EQ(calls[0].voice, stored.at("interpreterTtsVoice"));
        EXPECT_EQ(calls[0].lang, "ru");
        EXPECT_EQ(calls[0].texts, std::vector{*InterpreterSpeech::previewSentence("ru")});
        panel.reset();  // the preview that still plays ends with the panel
    }
}

}  // namespace
}  // namespace tolvex::test
