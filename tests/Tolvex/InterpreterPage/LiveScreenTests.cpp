/*
 * Checks the live interpreter screen: its warning strip, the footer's state and lag, the chips for
 * source and languages, and the painted colours. Most tests set values on the recording service
 * and compare what `LiveScreen` works out from them with what its widgets show; others click a
 * button or pick from a chip and read the recorded calls. The screen is built on the view, the
 * view on the service and the service on the state, so they are made in that order and taken down
 * in reverse. A rebuild through `remake` replaces all four, and pointers to earlier widgets are
 * then no longer valid.
 */
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "InterpreterKit/InterpreterLevelBars.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/InterpreterControlBar.hpp"
#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterPage/LiveTranscript.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "LiveLook.hpp"
#include "PopupEntries.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;
using Strip = LiveScreen::Strip;
using StripKind = AStrip::Kind;

// Holds one live screen with the view behind it. The screen is not shown at first; tests that
// click or open a popup call `show` themselves.
class LiveScreenTest : public ViewFixture {
protected:
    LiveScreenTest() { remake(std::nullopt); }
    // The popup is closed first, while the chip that opened it still exists. The screen then goes
    // before the view it was built on, and both before the base fixture's service and state.
    ~LiveScreenTest() override {
        if (auto* popup = QApplication::activePopupWidget()) popup->close();
        QApplication::processEvents();
        screen.reset();
        view.reset();
    }

    // A new state in the interface language, with the page's view and its live screen.
    void remake(std::optional<std::string> language) {
        // Taken down from the outermost user inwards, because each object was given references to
        // the ones below it. Resetting `state` first would leave the others pointing at a
        // destroyed object.
        screen.reset();
        view.reset();
        service.reset();
        state.reset();
        // Set before `make()`, so that the new state is built with this language; `nullopt` asks
        // for no particular one.
        switches({{"TOLVEX_UI_LANGUAGE", language}});
        state = make();
        service = std::make_unique<ViewService>(state->ui(), state->settings(), state->models(), state->records(),
                                                state->shared(), state->links(), std::make_shared<StandInRecorder>());
        // The settings callback does nothing, and the last one counts, so the tests can see a
        // request to open the models without opening anything.
        view = std::make_unique<InterpreterView>(
            state->settings(), state->models(), *service, *service, service->speech(), [](SettingsTab) {},
            [this] { ++modelsOpened; });
        screen.reset(new LiveScreen(state->ui(), state->settings(), state->models(), state->records().clock(),
                                    state->workspace(), state->links(), state->account(), *service, *service,
                                    service->speech(), *view));
        screen->resize(900, 640);
    }

    // Looks the chip up by object name on each call, so it finds the one of the present screen;
    // null when the row has no such chip.
    AChipMenuBase* chip(const char* anchor) const { return screen->chipRow()->findChild<AChipMenuBase*>(anchor); }
    // Opens the chip's list and picks the entry of that title.
    static void pick(AChipMenuBase* chip, const std::string& title) { ASSERT_TRUE(pickInPopup(*chip, title)) << title; }
    static std::vector<std::string> titles(AChipMenuBase* chip) { return popupTitles(*chip); }

    // Declared before `screen`, which is built on it, so that member order also destroys it later.
    std::unique_ptr<InterpreterView> view;
    std::unique_ptr<LiveScreen> screen;
    int modelsOpened = 0;
};

// A message comes first, then the silent sound, and with neither there is no strip. The status
// only chooses between `warn` and `bad`, and a missing model only adds the button to a strip that
// is there for another reason. "Net down" with silence as well therefore shows "Net down", as a
// warning.
TEST_F(LiveScreenTest, TheStripShowsTheMessageElseTheSilentSoundAndItsButtonOnlyWithAMissingModel) {
    struct Row {
        const char* name;
        std::optional<std::string> message;
        bool silent;
        bool modelMissing;
        Status status;
        // What the strip should hold, or empty when no strip should be there.
        std::optional<Strip> strip;
    };
    const std::string silentText = text("interp.silentSystem");
    const std::vector<Row> rows{
        {"nothing", std::nullopt, false, false, Status::listening, std::nullopt},
        {"a missing model alone shows nothing", std::nullopt, false, true, Status::listening, std::nullopt},
        {"a message wins over silence", "Net down", true, false, Status::listening,
         Strip{"Net down", StripKind::warn, false}},
        {"silence", std::nullopt, true, false, Status::starting, Strip{silentText, StripKind::warn, false}},
        {"a message with a missing model", "No model", false, true, Status::idle,
         Strip{"No model", StripKind::warn, true}},
        {"silence with a missing model", std::nullopt, true, true, Status::finishing,
         Strip{silentText, StripKind::warn, true}},
        {"bad only in error", "Failed", false, false, Status::error, Strip{"Failed", StripKind::bad, false}},
    };
    // The same screen goes through all rows, so the strip has to appear, change and vanish as the
    // values change, not just come out right when first built.
    for (const auto& row : rows) {
        service->message.set(row.message);
        service->silentOutsound.set(row.silent);
        service->modelMissing.set(row.modelMissing);
        service->setStatus(row.status);
        EXPECT_EQ(LiveScreen::strip(state->ui(), state->models(), *service), row.strip) << row.name;
        // Asked for anew in each row, since the strip comes and goes. The ASSERT below checks its
        // presence against the row before it is used.
        AStrip* strip = screen->warningStrip();
        ASSERT_EQ(strip != nullptr, row.strip.has_value()) << row.name;
        if (!strip) continue;
        EXPECT_EQ(strip->kind(), row.strip->kind) << row.name;
        EXPECT_EQ(strip->findChild<AButton*>("models.open") != nullptr, row.strip->modelsButton) << row.name;
    }
}

// The model a start waits for could not be downloaded: the strip offers to try again in the models' button's place.
TEST_F(LiveScreenTest, AFailedDownloadOfTheAwaitedModelOffersToTryAgain) {
    // The error on the download status is what turns the models' button into the retry button; a
    // missing model without it gets the models' button.
    state->models().whisperStatus.set({.error = "The server answered with an error (HTTP 404)."});
    service->message.set("Could not download");
    service->modelMissing.set(true);
    service->setStatus(Status::error);
    EXPECT_EQ(LiveScreen::strip(state->ui(), state->models(), *service),
              (Strip{.text = "Could not download", .kind = StripKind::bad, .retryButton = true}));
    // Shown before the strip's buttons are looked up and clicked.
    screen->show();
    EXPECT_EQ(screen->warningStrip()->findChild<AButton*>("models.open"), nullptr);
    auto* retry = screen->warningStrip()->findChild<AButton*>("interp.retryDownload");
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->label().title, text("common.retry"));
    retry->click();
    // The retry goes to the service and must not also open the models.
    EXPECT_EQ(service->calls, std::vector<std::string>{"retryModelDownload"});
    EXPECT_EQ(modelsOpened, 0);

    // While it downloads again the strip says so, and there is nothing to try again yet.
    state->models().whisperStatus.set({.downloading = true, .phase = DownloadPhase::connecting});
    // The waiting text takes the place of "Could not download" and carries the download's phase.
    // The kind stays `bad` because the status is still `error`, and the models' button is back in
    // place of the retry.
    EXPECT_EQ(LiveScreen::strip(state->ui(), state->models(), *service),
              (Strip{.text = text("interp.modelWaiting", {{"status", text("download.connecting")}}),
                     .kind = StripKind::bad,
                     .modelsButton = true}));
}

TEST_F(LiveScreenTest, TheModelsButtonOpensTheModelsAndNothingElse) {
    service->message.set("No model");
    service->modelMissing.set(true);
    screen->show();
    auto* open = screen->warningStrip()->findChild<AButton*>("models.open");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->buttonStyle(), (AButtonStyle{AButtonStyle::Kind::secondary, AButtonStyle::Size::s, false}));
    EXPECT_EQ(open->label().title, text("models.open"));
    // A real mouse click at the centre rather than `click()`, so the button also has to be
    // visible, enabled and laid out to receive it.
    QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    EXPECT_EQ(modelsOpened, 1);
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(LiveScreenTest, TheFooterSaysWhetherItListensAndTheBarsMoveOnlyThen) {
    InterpreterService::Levels levels;
    // Any level that gives moving bars a height different from resting ones would do; with all
    // levels at zero the comparison at the end of the loop could not tell them apart.
    levels.fill(0.5f);
    service->levels.assign(levels);
    struct Row {
        Status status;
        bool muted;
        const char* text;
        bool live;
    };
    // Muting wins over the status, even when idle. Without it only `listening` counts as
    // listening, so `starting` and `finishing` read as stopped.
    for (const auto& row : std::vector<Row>{{Status::listening, false, "ws.listening", true},
                                            {Status::listening, true, "ws.notListening", false},
                                            {Status::starting, false, "s.in.stopped", false},
                                            {Status::finishing, false, "s.in.stopped", false},
                                            {Status::error, false, "s.in.stopped", false},
                                            {Status::idle, false, "s.in.stopped", false},
                                            {Status::idle, true, "ws.notListening", false}}) {
        service->setStatus(row.status);
        service->setInputMuted(row.muted);
        EXPECT_EQ(screen->stateLabel().text(), text(row.text)) << int(row.status) << row.muted;
        EXPECT_EQ(LiveScreen::barsLive(*service), row.live) << int(row.status) << row.muted;
        const auto heights = InterpreterLevelBars::heights({levels.begin(), levels.end()}, row.live);
        // The first bar is worked out once as live and once as the row says. The two are equal
        // when the row is live and must differ when it is not, which shows that resting bars
        // ignore the level of 0.5.
        EXPECT_EQ(InterpreterLevelBars::heights({levels.begin(), levels.end()}, true)[0] == heights[0], row.live);
    }
}

TEST_F(LiveScreenTest, TheLagHasOneDecimalInTheInterfaceLanguage) {
    // Has to be set before `remake("de")` builds the state that uses it.
    translatedAsEnglish = {"de"};  // German numbers, English words
    struct Row {
        std::optional<std::string> language;
        std::optional<double> lag;
        std::optional<std::string> digits;
    };
    // 2.34 is shortened to "2.3" and a whole 3 keeps its decimal as "3.0". German gives "2,3" with
    // a comma, and no lag gives no text at all.
    for (const auto& row : std::vector<Row>{{std::nullopt, 2.34, "2.3"},
                                            {std::nullopt, 3, "3.0"},
                                            {std::nullopt, std::nullopt, std::nullopt},
                                            {"de", 2.34, "2,3"}}) {
        // The number format comes with the interface language, so each row needs a state of its
        // own. The service and the label are new as well and have to be reached through the
        // members again.
        remake(row.language);
        service->lag.set(row.lag);
        const auto expected = row.digits ? std::optional(text("ws.lag", TextParams{{"s", *row.digits}})) : std::nullopt;
        EXPECT_EQ(LiveScreen::lagText(state->ui(), *service), expected) << row.language.value_or("en");
        // The screen is never shown in this test, so `isVisible` would be false in every row;
        // `isVisibleTo` tells whether the label would show along with the screen.
        EXPECT_EQ(screen->lagLabel().isVisibleTo(screen.get()), row.lag.has_value());
        if (row.lag) {
            EXPECT_EQ(screen->lagLabel().text(), *expected);
        }
    }
}

TEST_F(LiveScreenTest, TheChipsChangeTheSourceAndTheLanguages) {
    // The device list is filled by hand and the signal sent by the test, so the chip offers
    // "Headset" whatever microphones the machine has.
    view->devices = {{"usb-1", "Headset"}};
    Q_EMIT view->devicesChanged();
    service->source.set("system");
    service->sourceLang.set("en");
    service->targetLang.set("de");
    screen->show();

    auto* source = chip("interp.source");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->title(), text("ws.systemSound"));
    EXPECT_FALSE(source->isSelected());
    pick(source, "Headset");
    // A microphone is passed on as "mic:" and its device id, so "Headset" with the id "usb-1"
    // becomes "mic:usb-1".
    EXPECT_EQ(service->calls, std::vector<std::string>{"setSource mic:usb-1"});

    // Cleared between picks, so that each comparison sees the calls of one pick alone.
    service->calls.clear();
    auto* heard = chip("interp.sourceLang");
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->title(), LanguageNames::inInterface("en", state->ui()));
    pick(heard, text("ws.autoDetect"));
    // The dash marks the language the pick leaves alone: the target here, the heard language in
    // "setLanguages - fr" below.
    EXPECT_EQ(service->calls, std::vector<std::string>{"setLanguages auto -"});

    service->calls.clear();
    auto* target = chip("interp.targetLang");
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->isSelected());
    EXPECT_EQ(target->title(), LanguageNames::inInterface("de", state->ui()));
    // Automatic detection makes sense for the language heard but not for the one translated into,
    // so the target's list must not offer it.
    const auto offered = titles(target);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), text("ws.autoDetect")), 0) << "no auto among targets";
    pick(target, LanguageNames::inInterface("fr", state->ui()));
    EXPECT_EQ(service->calls, std::vector<std::string>{"setLanguages - fr"});

    // The chips follow the service.
    service->source.set("mic:usb-1");
    EXPECT_EQ(chip("interp.source")->title(), "Headset");
}

// --- How it looks ---

// The screen at 900 × 640 with lines fading at the top, a lit word, a draft, a warning and a lag, in each skin and
// appearance; the pictures go next to the test programs' folder for a person to look at.
TEST_F(LiveScreenTest, ItLooksRightInEverySkinAndAppearance) {
    ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", true}}));
    service->sentences.set(
        {{.id = 1, .source = "Доброе утро всем.", .translation = "Good morning, everyone.", .done = true, .joins = {}},
         {.id = 2,
          .source = "今日は新しい計画について話します。",
          .translation = "Today we talk about the new plan.",
          .done = true,
          .joins = {}},
         {.id = 3, .source = "Это важно.", .translation = "It matters.", .done = true, .joins = {}},
         // Enough lines to pass under the fade at the top.
         {.id = 4, .source = "Бюджет вырос.", .translation = "The budget grew.", .done = true, .joins = {}},
         {.id = 5, .source = "Намного.", .translation = "By a lot.", .done = true, .joins = {}},
         {.id = 6, .source = "Да.", .translation = "Yes.", .done = true, .joins = {}}});
    // Makes sentence 2 the one being spoken, starting at the service's own clock. The check of
    // `line(2)` as the current line below depends on it.
    service->speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        .id = 2, .startedAt = service->clock().date(), .durationMs = 4000, .lang = "en"});
    service->draft.set("and the budget for");
    service->message.set("The translation server stopped answering.");
    // With `error` the strip takes its `bad` colours, which the last colour check of the loop
    // expects.
    service->setStatus(Status::error);
    service->lag.set(2.34);
    const std::filesystem::path folder = looksDir();
    // The page's ground under the screen, as the main window gives it.
    QWidget page;
    page.setAutoFillBackground(true);
    // For now the screen is a child of `page` while `screen` still owns it, and `page` would
    // delete its children when destroyed. It is taken out again at the end of the test.
    screen->setParent(&page);
    page.resize(900, 640);
    screen->resize(900, 640);
    for (const Skin skin : {Skin::aurora, Skin::indigo, Skin::graphite}) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            // Skin, appearance and palette are all in place before the page is shown and grabbed,
            // so a picture never mixes two looks. Three skins in two appearances give six
            // pictures.
            Skins::setCurrent(skin);
            kit::forceAppearance(&page, appearance);
            page.setPalette(kit::tokenPalette(appearance, skin));
            page.show();
            // Lets pending layout and style changes take effect; otherwise the grab could still
            // catch the look of the round before.
            QApplication::processEvents();
            const std::string name = std::string("live-screen-") + std::string(rawValue(skin)) + "-" +
                                     (appearance == Appearance::dark ? "dark" : "light");
            const QImage image = page.grab().toImage();
            // The grabbed image is measured in device pixels, so this also requires a device pixel
            // ratio of 1.
            EXPECT_EQ(image.size(), QSize(900, 640));
            EXPECT_TRUE(image.save(QString::fromStdString((folder / (name + ".png")).string())));

            LiveTranscriptLine* current = screen->transcript().line(2);
            ASSERT_TRUE(current && current->current()) << name;
            // `paintedAt` leaves out the page behind and paints on white, so the expected colour
            // is the token laid over white too, not over the page's ground. The point, 3 pixels
            // below the top edge, is meant to meet the line's fill and not its text.
            EXPECT_TRUE(
                nearRgb(paintedAt(*current, {current->width() / 2, 3}), laidOver(kit::resolve(A::soft, current))))
                << name;
            QWidget* capsule = screen->controlBar().shownBody();
            ASSERT_TRUE(capsule);
            EXPECT_TRUE(
                nearRgb(paintedAt(*capsule, {4, capsule->height() / 2}), laidOver(kit::resolve(A::surface2, capsule))))
                << name;
            AStrip* strip = screen->warningStrip();
            ASSERT_TRUE(strip);
            // Sampled 12 pixels in from the right edge at mid height, away from the text at the
            // other end.
            EXPECT_TRUE(nearRgb(paintedAt(*strip, {strip->width() - 12, strip->height() / 2}),
                                laidOver(kit::resolve(A::badStrip, strip))))
                << name;
        }
    }
    // Takes the screen back before `page` goes out of scope. Left as its child, it would be
    // deleted by `page` and then a second time by the fixture's `unique_ptr`.
    screen->setParent(nullptr);
}

}  // namespace
}  // namespace tolvex::test
