/*
 * Drives the welcome window step by step through its named widgets and checks what it shows, saves
 * and opens. A test prepares the settings file and the models' statuses, opens the window at a
 * step with or without a mode, then clicks, types keys or sets a new status. settle() lets the
 * window catch up before its widgets are read. Results are compared with flow(), the saved
 * config(), the requests the server received, and the `order` and `closedWith` records of the
 * closing. A test that opens several windows closes the old one, or resets the controller and the
 * state, before it changes the setup.
 */
#include <gtest/gtest.h>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "PageKit/SModelLine.hpp"
#include "Tolvex/Onboarding/WelcomeFixture.hpp"
#include "support/qt/AccessibleHeadings.hpp"

namespace tolvex {
namespace {

using test::Keys;

class WelcomeSteps : public test::WelcomeFixture {
protected:
    // Gives the spoken languages that have a chip in the window, in the flow's order. A language
    // without its chip drops out, so comparing with the full list also proves that each chip is
    // there.
    std::vector<std::string> chips() {
        std::vector<std::string> codes;
        for (const auto& code : flow().languages().spoken()) {
            if (find(("welcome.chip." + code))) codes.push_back(code);
        }
        return codes;
    }
};

// Each step opens in a window of its own with everything installed, which is why the languages
// step can say that the downloads are done. Skip appears only on the models step, and the last
// step trades Continue for the button that opens the app.
TEST_F(WelcomeSteps, TheFooterOffersWhatEachStepAllows) {
    struct Case {
        WelcomeStep step;
        std::optional<std::string> note;
        bool skip, back;
        const char* main;
    };
    for (const auto& c : {Case{WelcomeStep::mode, std::nullopt, false, false, "welcome.continue"},
                          Case{WelcomeStep::languages, "welcome.downloadsDone", false, true, "welcome.continue"},
                          Case{WelcomeStep::models, std::nullopt, true, true, "welcome.continue"},
                          Case{WelcomeStep::finish, "welcome.keysLater", false, true, "welcome.openApp"}}) {
        SCOPED_TRACE(std::string(rawValue(c.step)));
        everythingInstalled();
        open(WelcomeMode::local, c.step);
        // Presence is compared with the expected presence, so a note where none belongs fails as
        // well as a missing one.
        EXPECT_EQ(find("welcome.note") != nullptr, c.note.has_value());
        if (c.note) {
            EXPECT_EQ(shown("welcome.note"), state->ui().t()(*c.note));
        }
        EXPECT_EQ(find("welcome.skip") != nullptr, c.skip);
        EXPECT_EQ(find("welcome.back") != nullptr, c.back);
        auto* main = find<QAbstractButton>(c.main);
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->isEnabled());
        // The window of this step is closed and its events are handled before the next one opens,
        // so the lookups by name cannot find widgets of the old window.
        controller->window()->close();
        settle();
    }
}

// Both ways on, the key and the click, are tried before a mode is chosen and must leave the step
// alone. Choosing a card only selects it; Return then moves on.
TEST_F(WelcomeSteps, ContinueWaitsForAModeAndReturnDoesNothingMeanwhile) {
    open(std::nullopt, WelcomeStep::mode, false);
    auto* next = find<QAbstractButton>("welcome.continue");
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isEnabled());
    QTest::keyClick(&view(), Qt::Key_Return);
    settle();
    EXPECT_EQ(flow().step(), WelcomeStep::mode);
    // click() gives true here although the button is disabled, so its result alone does not show
    // that a click had an effect. The step is checked separately for that.
    ASSERT_TRUE(click("welcome.continue"));
    EXPECT_EQ(flow().step(), WelcomeStep::mode);

    ASSERT_TRUE(click("welcome.mode.online"));
    EXPECT_EQ(flow().choice().mode, WelcomeMode::online);
    // Online drops the recogniser, and the change to local below brings it back, so the wish
    // follows the latest card and not the first.
    EXPECT_FALSE(flow().choice().wantWhisper);
    EXPECT_EQ(flow().step(), WelcomeStep::mode);
    auto* online = find<QAbstractButton>("welcome.mode.online");
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(online->isChecked());
    // The cards exclude each other: checking one leaves the other unchecked.
    EXPECT_FALSE(find<QAbstractButton>("welcome.mode.local")->isChecked());
    ASSERT_TRUE(click("welcome.mode.local"));
    EXPECT_TRUE(flow().choice().wantWhisper);
    EXPECT_TRUE(find<QAbstractButton>("welcome.continue")->isEnabled());
    QTest::keyClick(&view(), Qt::Key_Return);
    settle();
    EXPECT_EQ(flow().step(), WelcomeStep::languages);
}

// Keys go where a person's keys go: to the focused widget of the active window, or the window itself.
TEST_F(WelcomeSteps, ReturnGoesOnAndEscapeGoesBackFromTheWindowsFocus) {
    open(std::nullopt, WelcomeStep::mode, false);
    QWidget* window = controller->window();
    // Focus and key handling depend on the active window, so the test waits until the window
    // really is active before it presses anything.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The focused widget is looked up at every press, because a step change can move the focus. If
    // the focus is nowhere or in another window, the key goes to the window itself.
    const auto press = [&](Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == window ? focused : window, key);
        settle();
    };
    // Without a mode the first Return would be ignored and the later steps would not be reached.
    ASSERT_TRUE(click("welcome.mode.local"));
    press(Qt::Key_Return);
    EXPECT_EQ(flow().step(), WelcomeStep::languages);
    press(Qt::Key_Return);
    EXPECT_EQ(flow().step(), WelcomeStep::models);
    press(Qt::Key_Escape);
    EXPECT_EQ(flow().step(), WelcomeStep::languages);
    press(Qt::Key_Escape);
    EXPECT_EQ(flow().step(), WelcomeStep::mode);
    // Escape on the first step must neither move nor close the window, which the last check
    // confirms.
    press(Qt::Key_Escape);
    EXPECT_EQ(flow().step(), WelcomeStep::mode) << "the first step has nothing before it";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WelcomeSteps, BackAndContinueMoveOneStepInEveryModeAndUndoNothing) {
    everythingInstalled();
    open(std::nullopt, WelcomeStep::mode, false);
    ASSERT_TRUE(click("welcome.mode.online"));
    std::vector<WelcomeStep> visited;
    // Three clicks on Continue are the most there can be, since the last step has another button
    // in its place. The way back passes every step again, and a final Continue works without
    // choosing the mode anew.
    for (const auto* button : {"welcome.continue", "welcome.continue", "welcome.continue", "welcome.back",
                               "welcome.back", "welcome.back", "welcome.continue"}) {
        ASSERT_TRUE(click(button)) << button;
        visited.push_back(flow().step());
    }
    using S = WelcomeStep;
    EXPECT_EQ(visited,
              (std::vector{S::languages, S::models, S::finish, S::models, S::languages, S::mode, S::languages}));
    EXPECT_EQ(flow().choice().mode, WelcomeMode::online);
}

// With everything installed, Continue only changes the step: no request reaches the server and the
// model choice is not saved yet.
TEST_F(WelcomeSteps, ContinueWithNothingMissingStartsNothingAndStillMovesOn) {
    everythingInstalled();
    open(WelcomeMode::local, WelcomeStep::languages);
    EXPECT_FALSE(flow().fetch().pending().any());
    // Nothing has asked for a measurement while the languages step shows, so the value is still
    // empty. The models step fills it below.
    EXPECT_FALSE(state->models().diagnostics().afterDownloads());
    ASSERT_TRUE(click("welcome.continue"));
    EXPECT_EQ(flow().step(), WelcomeStep::models);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(config().contains("localLlmModel"));
    // The models step asks for the measurement each time it comes on screen.
    EXPECT_EQ(state->models().diagnostics().afterDownloads(), ModelDiagnostics::AfterDownloads::waiting);
}

TEST_F(WelcomeSteps, TheChosenCardIsTintedAndRingedAndTheOthersStayOnSurface) {
    open(WelcomeMode::local, WelcomeStep::mode);
    // The window is drawn into one picture, and the colours of both cards are sampled from it.
    const QImage picture = view().grab().toImage();
    // Reads a pixel relative to a card's top left corner. A negative dx counts from the right
    // edge, so -6 on a card 300 wide reads column 294.
    const auto at = [&](const std::string& card, int dx, int dy) {
        const QWidget* widget = find(card);
        const QPoint corner = widget->mapTo(&view(), QPoint(0, 0));
        return picture.pixelColor(corner.x() + (dx < 0 ? widget->width() + dx : dx), corner.y() + dy);
    };
    // Compares with the token as the light aurora look resolves it and allows a difference of 6
    // per channel, so small drawing differences do not fail the test.
    const auto near = [](const QColor& seen, const DynColor& token) {
        const QColor wanted = resolve(token, Appearance::light, Skin::aurora);
        return std::abs(seen.red() - wanted.red()) <= 6 && std::abs(seen.green() - wanted.green()) <= 6 &&
               std::abs(seen.blue() - wanted.blue()) <= 6;
    };
    // Half the card's height keeps the samples away from its corners. One pixel in from the left
    // edge hits the ring, and six pixels in from the right edge hits the card's own background.
    const int middle = find("welcome.mode.local")->height() / 2;
    EXPECT_TRUE(near(at("welcome.mode.local", 1, middle), A::accent))
        << at("welcome.mode.local", 1, middle).name().toStdString();
    EXPECT_TRUE(near(at("welcome.mode.online", -6, middle), A::surface))
        << at("welcome.mode.online", -6, middle).name().toStdString();
    // The same spot that shows the accent on the chosen card must not show it on the other.
    EXPECT_FALSE(near(at("welcome.mode.online", 1, middle), A::accent));
}

// A mode's size is the sum of what it downloads: the voice alone for online; the voice, the
// recogniser and the translation model for local. Hybrid needs the same models as local, so its
// size is equal.
TEST_F(WelcomeSteps, TheModeCardsShowTheirDownloadSizes) {
    open(std::nullopt, WelcomeStep::mode, false);
    const auto& whisper = state->models().whisperStatus();
    const auto voice = state->models().supertonicStatus().total;
    EXPECT_EQ(flow().statuses().size(WelcomeMode::online), voice);
    EXPECT_EQ(flow().statuses().size(WelcomeMode::local),
              voice + whisper.total + static_cast<std::int64_t>(modelBytes.size()));
    EXPECT_EQ(flow().statuses().size(WelcomeMode::hybrid), flow().statuses().size(WelcomeMode::local));
    auto* card = find("welcome.mode.online");
    ASSERT_NE(card, nullptr);
    const auto size = state->ui().t()("welcome.mode.onlineSize", {{"size", SModelLine::gb(state->ui(), voice)}});
    bool found = false;
    // The size may be in any label of the card, so all of them are searched for the exact text.
    for (auto* label : card->findChildren<KitLabel*>()) found = found || label->text() == size;
    EXPECT_TRUE(found) << size;
}

// The download rows begin with recognition and the speed rows with translation, so the two lists
// are checked separately. Without a mode the recogniser and the voice are listed but no
// translation model.
TEST_F(WelcomeSteps, TheRowsFollowTheMode) {
    using E = ModelEngine;
    struct Case {
        std::optional<WelcomeMode> mode;
        std::vector<ModelEngine> downloads, speeds;
    };
    for (const auto& c : {Case{WelcomeMode::local,
                               {E::recognition, E::translation, E::voice},
                               {E::translation, E::recognition, E::voice}},
                          Case{WelcomeMode::hybrid,
                               {E::recognition, E::translation, E::voice},
                               {E::translation, E::recognition, E::voice}},
                          Case{WelcomeMode::online, {E::voice}, {E::voice}},
                          Case{std::nullopt, {E::recognition, E::voice}, {E::recognition, E::voice}}}) {
        SCOPED_TRACE(c.mode ? std::string(rawValue(*c.mode)) : "none");
        everythingInstalled();
        open(c.mode, WelcomeStep::languages);
        EXPECT_EQ(flow().statuses().downloadEngines(), c.downloads);
        for (const auto engine : {E::translation, E::recognition, E::voice}) {
            // Engines outside the list are checked too: their rows must be missing, not merely out
            // of order.
            const bool listed = std::ranges::find(c.downloads, engine) != c.downloads.end();
            EXPECT_EQ(find("welcome.download." + std::string(rawValue(engine))) != nullptr, listed);
        }
        // This click also runs for the case without a mode. Only the first step waits for one, so
        // a flow opened at the languages step can still go on.
        ASSERT_TRUE(click("welcome.continue"));
        EXPECT_EQ(flow().statuses().speedEngines(), c.speeds);
        for (const auto engine : {E::translation, E::recognition, E::voice}) {
            const bool listed = std::ranges::find(c.speeds, engine) != c.speeds.end();
            EXPECT_EQ(find("welcome.speed." + std::string(rawValue(engine))) != nullptr, listed);
        }
        controller->window()->close();
        settle();
    }
}

// One window stays open while the statuses change under it, so each text must replace the one
// before. The row is looked up again at every read.
TEST_F(WelcomeSteps, ADownloadRowShowsReadyProgressErrorOrQueued) {
    everythingInstalled();
    open(WelcomeMode::local, WelcomeStep::languages);
    const auto& t = state->ui().t();
    const auto stateOf = [&](ModelEngine engine) {
        return shown("welcome.download.state", find("welcome.download." + std::string(rawValue(engine))));
    };
    EXPECT_EQ(stateOf(ModelEngine::recognition), t("s.ready"));

    WhisperModelStatus whisper;
    whisper.downloading = true;
    // 260,000,000 of 1,000,000,000 bytes reads as "0.3 of 1.0 GB": a gigabyte counts as a thousand
    // million bytes, and 0.26 is rounded to one decimal.
    whisper.received = 260'000'000;
    whisper.total = 1'000'000'000;
    state->models().whisperStatus.set(whisper);
    settle();
    EXPECT_EQ(stateOf(ModelEngine::recognition), "0.3 of 1.0 GB");
    auto* row = find("welcome.download.recognition");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChildren<ABar*>().size(), 1U);

    // Before the bytes come, and between attempts, the row says what happens and why.
    struct Phase {
        DownloadPhase phase;
        std::optional<RetryReason> reason;
        std::string text;
    };
    // The byte counts stay set through all the phases, so the text of connecting or retrying has
    // to win over them. Receiving comes last to show that the byte text returns after a retry.
    for (const auto& c : {Phase{DownloadPhase::connecting, std::nullopt, t("download.connecting")},
                          Phase{DownloadPhase::retrying, RetryReason{RetryReasons::offline},
                                t("download.retrying", {{"reason", t(RetryReasons::offline)}})},
                          Phase{DownloadPhase::retrying, RetryReason{RetryReasons::http, {{"status", "503"}}},
                                t("download.retrying", {{"reason", t(RetryReasons::http, {{"status", "503"}})}})},
                          Phase{DownloadPhase::receiving, std::nullopt, "0.3 of 1.0 GB"}}) {
        SCOPED_TRACE(c.text);
        whisper.phase = c.phase;
        whisper.retryReason = c.reason;
        state->models().whisperStatus.set(whisper);
        settle();
        EXPECT_EQ(stateOf(ModelEngine::recognition), c.text);
    }
    EXPECT_NE(t("download.retrying", {{"reason", t(RetryReasons::offline)}}).find("internet"), std::string::npos);

    // The reset also clears the phase, the retry reason and `downloading`, so the row is left with
    // nothing but the error.
    whisper = {};
    whisper.error = "The server answered with an error (HTTP 500).";
    state->models().whisperStatus.set(whisper);
    SupertonicStatus voice;
    voice.error = "onnx/vocoder.onnx: the download is damaged. Try again.";
    state->models().supertonicStatus.set(voice);
    // With no entry for the model, the translation row counts as queued and not as failed.
    state->models().localStatus.set({});
    settle();
    EXPECT_EQ(stateOf(ModelEngine::recognition), *whisper.error);
    EXPECT_EQ(stateOf(ModelEngine::voice), *voice.error);
    EXPECT_EQ(stateOf(ModelEngine::translation), t("welcome.queued"));
    // A failed row offers a retry; the others do not.
    EXPECT_NE(find<QAbstractButton>("welcome.retry", find("welcome.download.recognition")), nullptr);
    // A queued row has no button of any kind, so the user cannot retry what has not been tried.
    EXPECT_TRUE(find("welcome.download.translation")->findChildren<QAbstractButton*>().empty());
}

// A failed download says what the user can do, never the server's name; the footer's note follows the downloads as
// they stand, while the step shows.
TEST_F(WelcomeSteps, AFailedDownloadSaysWhatToDoAndTheFooterSaysHowTheDownloadsStand) {
    everythingInstalled();
    // The checks below compare with literal English sentences, so the language is fixed before the
    // window opens.
    state->settings().save({{"uiLanguage", "en"}});
    open(WelcomeMode::local, WelcomeStep::languages);
    const auto& t = state->ui().t();
    const auto note = [&] { return shown("welcome.note"); };
    EXPECT_EQ(note(), "Every download is done.");

    WhisperModelStatus whisper;
    whisper.downloading = true;
    whisper.phase = DownloadPhase::receiving;
    state->models().whisperStatus.set(whisper);
    settle();
    // One running download is enough to turn the note from done to going on in the background,
    // while the step stays on screen.
    EXPECT_EQ(note(), t("welcome.background"));

    whisper = {};
    // The error text names the server, while `failure` carries the reason. With a reason present
    // the row shows the friendly sentence built from it and leaves the raw text out.
    whisper.error = "Host huggingface.co not found. Check the address.";
    whisper.failure = DownloadFailure{{RetryReasons::hostNotFound}};
    state->models().whisperStatus.set(whisper);
    settle();
    EXPECT_EQ(shown("welcome.download.state", find("welcome.download.recognition")),
              "No connection to the model server. Check your internet connection; Tolvex tries again when you press "
              "Retry.");
    EXPECT_EQ(note(), "A download failed: press Retry beside it.");
    EXPECT_NE(find<QAbstractButton>("welcome.retry", find("welcome.download.recognition")), nullptr);

    // The last step names the failure and the way back to Retry instead of downloads that go on.
    controller->window()->close();
    settle();
    // The failed status is still set in the state, so the new window starts with it and does not
    // need to see it happen.
    open(WelcomeMode::local, WelcomeStep::finish);
    std::vector<std::string> lines;
    for (auto* label : find("welcome.waiting")->findChildren<KitLabel*>()) lines.push_back(label->text());
    // The first line says what lacks its model and the second how to come back to it. The order
    // matters, because the lists are compared as a whole.
    EXPECT_EQ(lines, (std::vector<std::string>{t("welcome.needs.recognition"), t("welcome.failedLater")}));
}

// Languages are added through the flow and not by a click, so the chips must follow a change that
// starts outside the widgets.
TEST_F(WelcomeSteps, ChipsAddAndRemoveSpokenLanguages) {
    writeConfig({{"dictationLanguage", "auto"}, {"dictationExtraLanguages", nlohmann::json::array()}});
    everythingInstalled();
    open(WelcomeMode::local, WelcomeStep::languages);
    EXPECT_TRUE(flow().languages().spoken().empty());
    flow().languages().addSpoken("de");
    settle();
    EXPECT_EQ(config()["dictationLanguage"], "de");
    flow().languages().addSpoken("fr");
    settle();
    EXPECT_EQ(config()["dictationExtraLanguages"], nlohmann::json::array({"fr"}));
    EXPECT_EQ(chips(), (std::vector<std::string>{"de", "fr"}));
    // The menu offers neither again; picking an entry adds its language.
    auto entries = flow().languages().addMenuEntries();
    for (const auto& entry : entries) {
        EXPECT_NE(entry.title, LanguageNames::inInterface("de", state->ui()));
        EXPECT_NE(entry.title, LanguageNames::inInterface("fr", state->ui()));
    }
    // The menu holds every interface language except the two already spoken. Together with the
    // title checks above, this rules out both a repeated language and a missing one.
    EXPECT_EQ(entries.size() + 2, state->ui().languages().size());
}

TEST_F(WelcomeSteps, RemovingAChipSavesTheLanguagesLeft) {
    struct Case {
        const char* name;
        std::string removed;
        nlohmann::json main, extras;
    };
    // The extras repeat the main language on purpose. It must give one chip only, and a removal
    // must save the list without the repeat: taking fr away leaves de as the main one and es alone
    // as an extra.
    for (const auto& c : {Case{"the main one", "de", "fr", {"es"}}, Case{"another", "fr", "de", {"es"}}}) {
        SCOPED_TRACE(c.name);
        writeConfig({{"dictationLanguage", "de"}, {"dictationExtraLanguages", {"de", "fr", "es"}}});
        // The controller goes before the state its window works on. A new state is then made from
        // the file just written.
        controller.reset();
        state.reset();
        everythingInstalled();
        open(WelcomeMode::local, WelcomeStep::languages);
        EXPECT_EQ(chips(), (std::vector<std::string>{"de", "fr", "es"}));
        ASSERT_TRUE(click("welcome.chip." + c.removed));
        EXPECT_EQ(config()["dictationLanguage"], c.main);
        EXPECT_EQ(config()["dictationExtraLanguages"], c.extras);
        // chips() asks only about languages still spoken, so the removed chip is looked up by its
        // own name.
        EXPECT_EQ(find("welcome.chip." + c.removed), nullptr);
    }
    // With a single language there is no extra to promote, so removing it returns the main setting
    // to "auto" and leaves the extras as an empty list.
    writeConfig({{"dictationLanguage", "uk"}, {"dictationExtraLanguages", nlohmann::json::array()}});
    controller.reset();
    state.reset();
    everythingInstalled();
    open(WelcomeMode::local, WelcomeStep::languages);
    ASSERT_TRUE(click("welcome.chip.uk"));
    EXPECT_EQ(config()["dictationLanguage"], "auto");
    EXPECT_EQ(config()["dictationExtraLanguages"], nlohmann::json::array());
    EXPECT_TRUE(chips().empty());
}

TEST_F(WelcomeSteps, TheTargetDropdownShowsRussianUntilAPick) {
    everythingInstalled();
    open(WelcomeMode::local, WelcomeStep::languages);
    auto* holder = find("welcome.translateTo");
    ASSERT_NE(holder, nullptr);
    auto* dropdown = holder->findChild<ADropdownBase*>();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->title(), LanguageNames::inInterface("ru", state->ui()));
    // Russian is only what the dropdown shows when nothing is set. Opening the step must not save
    // it as if the user had picked it.
    EXPECT_FALSE(config().contains("targetLanguage"));
    flow().languages().setTarget("ja");
    settle();
    EXPECT_EQ(config()["targetLanguage"], "ja");
    // Looked up again from the window, because the pointer from before the change may no longer be
    // the dropdown on screen.
    dropdown = find("welcome.translateTo")->findChild<ADropdownBase*>();
    EXPECT_EQ(dropdown->title(), LanguageNames::inInterface("ja", state->ui()));
}

// Each step's title is the one heading a screen reader finds in the window.
TEST_F(WelcomeSteps, EachStepsTitleReadsAsTheWindowsHeading) {
    everythingInstalled();
    for (const auto step : welcomeSteps) {
        SCOPED_TRACE(static_cast<int>(step));
        open(WelcomeMode::local, step);
        ASSERT_NE(find<KitLabel>("welcome.heading"), nullptr);
        // The whole list is compared, so a second heading on a step fails just as a missing one
        // does.
        EXPECT_EQ(test::accessibleHeadings(*controller->window()),
                  QStringList{QString::fromStdString(find<KitLabel>("welcome.heading")->text())});
    }
}

TEST_F(WelcomeSteps, TheLastStepIsAllSetOnlyWhenEveryNeededModelIsThere) {
    everythingInstalled();
    const auto& t = state->ui().t();
    open(WelcomeMode::local, WelcomeStep::finish);
    const auto title = [&] { return find<KitLabel>("welcome.heading")->text(); };
    EXPECT_EQ(title(), t("welcome.doneTitleA"));
    EXPECT_EQ(find("welcome.waiting"), nullptr);

    // No strip gives an empty list, so the helper can be used whether or not something is still
    // waiting.
    const auto notes = [&] {
        std::vector<std::string> texts;
        if (auto* strip = find("welcome.waiting"))
            for (auto* label : strip->findChildren<KitLabel*>()) texts.push_back(label->text());
        return texts;
    };
    WhisperModelStatus whisper;
    whisper.downloading = true;
    state->models().whisperStatus.set(whisper);
    LocalLlmStatus local;
    local.modelId = modelId;
    local.error = "The file failed its check.";
    // The statuses are kept by model id, so the entry must use the id of the chosen model to count
    // as the translation model's failure.
    state->models().localStatus.set({{modelId, local}});
    settle();
    EXPECT_EQ(title(), t("welcome.doneTitleWaiting"));
    // The recogniser is still coming and gets "waits for"; the failed model gets "needs". The line
    // about coming back later closes the list because something failed.
    EXPECT_EQ(notes(), (std::vector<std::string>{t("welcome.waitsFor.recognition"), t("welcome.needs.translation"),
                                                 t("welcome.failedLater")}));

    // In the cloud, the local models are not needed.
    controller->window()->close();
    settle();
    // The statuses are unchanged from above. Only the mode differs, and online needs nothing but
    // the voice, so the same state now counts as complete.
    open(WelcomeMode::online, WelcomeStep::finish);
    EXPECT_EQ(title(), t("welcome.doneTitleA"));
}

// The cards show what the settings hold. A value that is not text, such as the number 5, and an
// empty text both give a card without caps; neither removes the card.
TEST_F(WelcomeSteps, TheFinishStepShowsTheFourKeysFromTheHotkeySettings) {
    writeConfig({{"hotkey", "CommandOrControl+Alt+Y"},
                 {"inlineCheckHotkey", 5},
                 {"dictationHotkey", "Alt+Space"},
                 {"interpreterHotkey", ""}});
    open(WelcomeMode::local, WelcomeStep::finish);
    struct Case {
        const char* setting;
        std::vector<std::string> caps;
    };
    for (const auto& c :
         {Case{"hotkey", Hotkey::keycaps("CommandOrControl+Alt+Y", state->ui().t())}, Case{"inlineCheckHotkey", {}},
          Case{"dictationHotkey", Hotkey::keycaps("Alt+Space", state->ui().t())}, Case{"interpreterHotkey", {}}}) {
        SCOPED_TRACE(c.setting);
        auto* card = find("welcome.key." + std::string(c.setting));
        ASSERT_NE(card, nullptr);
        auto* keys = card->findChild<AKeys*>();
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys->keys(), c.caps);
    }
    // Guards the comparison above: if keycaps() gave nothing for a valid key, the expected and the
    // shown lists could both be empty and still match.
    EXPECT_FALSE(Hotkey::keycaps("Alt+Space", state->ui().t()).empty());
    // Row by row, two a row.
    auto* quick = find("welcome.key.hotkey");
    auto* check = find("welcome.key.inlineCheckHotkey");
    auto* dictation = find("welcome.key.dictationHotkey");
    // Equal y with growing x means one row, and a greater y means the next row, so the order reads
    // from left to right and then down.
    EXPECT_EQ(quick->y(), check->y());
    EXPECT_LT(quick->x(), check->x());
    EXPECT_GT(dictation->y(), quick->y());
    EXPECT_EQ(find("welcome.cloudStrip"), nullptr);
}

// A key another program holds says so in its card; the others do not.
TEST_F(WelcomeSteps, TheFinishStepMarksAKeyAnotherProgramHolds) {
    writeConfig({{"hotkey", "CommandOrControl+Alt+Y"}, {"dictationHotkey", "Alt+Space"}, {"interpreterHotkey", ""}});
    // The state has to exist before the hook can be set on its links, and the hook has to be there
    // before the window opens and asks.
    start();
    // The hook claims the interpreter's key as held although that key is empty. The card must stay
    // unmarked all the same, because there is no key to hold.
    state->links().hotkeyHeld = [](std::string_view key) { return key == "hotkey" || key == "interpreterHotkey"; };
    open(WelcomeMode::local, WelcomeStep::finish);
    EXPECT_EQ(shown("welcome.held.hotkey", find("welcome.key.hotkey")), state->ui().t()("hk.held"));
    EXPECT_EQ(find("welcome.held.dictationHotkey"), nullptr);
    EXPECT_EQ(find("welcome.held.interpreterHotkey"), nullptr) << "no key, nothing held";
}

TEST_F(WelcomeSteps, OpenAppInOnlineModeHandsOverTheWholeCloudPatchThenOpensTheMainWindow) {
    // Nothing is installed here, so the walk through the steps starts the voice download. That is
    // the only file the online mode may ask for.
    open(std::nullopt, WelcomeStep::mode, false);
    ASSERT_TRUE(click("welcome.mode.online"));
    ASSERT_TRUE(click("welcome.continue"));
    ASSERT_TRUE(click("welcome.continue"));
    ASSERT_TRUE(click("welcome.continue"));
    ASSERT_EQ(flow().step(), WelcomeStep::finish);
    ASSERT_NE(find("welcome.cloudStrip"), nullptr);
    ASSERT_TRUE(click("welcome.openApp"));
    // The controller has let go of its window by the time the click returns.
    EXPECT_EQ(controller->window(), nullptr);
    EXPECT_EQ(closedWith,
              (std::vector<Keys>{{"welcomeDone", "interpreterProvider", "interpreterAsrProvider",
                                  "interpreterTtsProvider", "dictationAsrProvider", "dictationEnabled", "apiProvider",
                                  "activeCloudPreset", "assistProvider", "dictationProvider"}}));
    // The main window opens before the closing is reported, so whoever hears of it finds the main
    // window already there.
    EXPECT_EQ(order, (std::vector<std::string>{"mainWindow", "closed"}));
    const auto saved = config();
    EXPECT_EQ(saved["dictationAsrProvider"], "cloud");
    EXPECT_EQ(saved["dictationEnabled"], true);
    EXPECT_EQ(saved["interpreterProvider"], "cloud:tolvex");
    EXPECT_EQ(saved["apiProvider"], "cloud");
    // The online patch has no local model in it, so the key stays absent and is not written as an
    // empty value.
    EXPECT_FALSE(saved.contains("localLlmModel"));
    // Online measures nothing, and asks for nothing but the voice from the server.
    for (const auto& request : server.requests()) EXPECT_EQ(request.path, voicePath);
}

TEST_F(WelcomeSteps, SignInClosesTheWindowThenOpensTheAccountSectionThenTheMainWindow) {
    everythingInstalled();
    open(WelcomeMode::hybrid, WelcomeStep::finish);
    flow().openSettings = [&](SettingsSection section, const std::optional<std::string>& panel) {
        // The entry also records a panel and a window that is still open. The plain text expected
        // below therefore proves that no panel was asked for and that the welcome window had gone
        // first.
        order.push_back(std::string("openSettings ") + (section == SettingsSection::account ? "account" : "other") +
                        (panel ? " panel" : "") + (controller->window() ? " while open" : ""));
    };
    ASSERT_TRUE(click("welcome.signIn"));
    EXPECT_EQ(order, (std::vector<std::string>{"openSettings account", "mainWindow", "closed"}));
    // Both sets the models to this computer, leaves dictation's recogniser, and its chosen model is the shipped one.
    EXPECT_EQ(closedWith,
              (std::vector<Keys>{{"welcomeDone", "localLlmModel", "apiProvider", "assistProvider", "dictationProvider",
                                  "interpreterProvider", "interpreterAsrProvider", "interpreterTtsProvider"}}));
    EXPECT_EQ(config()["localLlmModel"], modelId);
    EXPECT_EQ(config()["interpreterProvider"], "local");
}

// Opened at the last step without a mode, the flow has no choice to save. It must still close,
// report an empty key set and open the main window.
TEST_F(WelcomeSteps, OpenAppWithoutAModeWritesNothingButStillClosesAndOpens) {
    open(std::nullopt, WelcomeStep::finish, true);
    // Taken after the window has opened, so that only what the button and the closing write can
    // make a difference.
    const auto before = config();
    ASSERT_TRUE(click("welcome.openApp"));
    EXPECT_EQ(order, (std::vector<std::string>{"mainWindow", "closed"}));
    // One entry that is empty: the closing was reported exactly once and no key was handed over.
    EXPECT_EQ(closedWith, std::vector<Keys>{Keys{}});
    // Closing still ends the flow.
    auto after = config();
    // The mark is saved even though the reported keys do not include it. It is taken out of the
    // copy so that the rest of the file can be compared with the earlier one as a whole.
    EXPECT_EQ(after["welcomeDone"], true);
    after.erase("welcomeDone");
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace tolvex
