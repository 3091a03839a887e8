/*
 * Builds the menu panel's content over a real app state and checks which rows it shows, what they
 * say and what they set off. Tests change the state, the interpreter service or the dictation
 * phase, let the event queue run, and read the rows back by object name, label text or accessible
 * name. Row actions and service calls end up in one list, so their order can be compared; load
 * details and voice synchronisation are noted apart. A change may replace the rows of an open
 * view, so rows are looked up again after it.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

#include "Dictation/DictationService.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "Tray/MenuPanel.hpp"
#include "Tray/MenuPanelView.hpp"
#include "Tray/UsageTexts.hpp"

namespace tolvex::test {
namespace {

using Status = InterpreterService::Status;
using Phase = DictationService::Phase;

// A speaking queue that notes each synchronisation with the voice saved at that moment.
class NotingSpeech final : public InterpreterSpeech {
public:
    explicit NotingSpeech(AppState& state) : InterpreterSpeech(state.settings(), state.models()), app_(state) {}
    // Leaves the base's work undone and writes down the saved voice instead. Called before the
    // save, it would note the old voice, or nothing after the blank when none is saved.
    void syncDuck() override {
        calls.push_back("syncDuck " + app_.settings().store().string("interpreterTtsVoice").value_or(""));
    }
    std::vector<std::string> calls;

private:
    AppState& app_;
};

// The panel's content over a real app state and an interpreter service whose runs are only written down; the
// actions write into the service's list too, so their order shows.
class MenuPanelViewTest : public ViewFixture {
protected:
    // Empty functions stand in for the Escape binding, so that whatever a change of phase asks
    // for, no real key is taken.
    MenuPanelViewTest() {
        dictation.bindEscape = [](std::function<void()>) {};
        dictation.unbindEscape = [] {};
    }
    // The dictation service is a member here and goes before the base's state, so the links let go
    // of it first. Settling then delivers the pending changes while both services still exist.
    ~MenuPanelViewTest() override {
        state->links().interpreter.assign(nullptr);
        state->links().dictation.assign(nullptr);
        settle();
    }

    // Without a sample the load row has nothing to show but that it is measuring. The view gets a
    // plain pointer to the fixture's watch and must therefore not outlive the fixture.
    std::unique_ptr<MenuPanelView> view(std::optional<UsageSample> latest = std::nullopt) {
        const auto noted = [this](std::string name) { return [this, name] { service->calls.push_back(name); }; };
        MenuPanelView::Actions actions{
            .quick = noted("quick"),
            .grammar = noted("grammar"),
            .dictation = noted("dictation"),
            .interpreter = noted("interpreter"),
            .update = noted("update"),
            .open = noted("open"),
            .settings = noted("settings"),
            .quit = noted("quit"),
            .toggleLoadDetails = [this](const QRect& row, const std::vector<std::string>& lines) {
                loadRows.push_back(row);
                details = lines;
            }};
        auto made = std::make_unique<MenuPanelView>(state->ui(), state->settings(), state->models(), state->links(),
                                                    state->workspace(), state->updates(), std::move(latest),
                                                    std::move(actions), &watch);
        // Sends the view to the noting queue instead of the service's own speech, so that a picked
        // voice can be followed.
        made->speechOf = [this](InterpreterService&) -> InterpreterSpeech& { return speech; };
        return made;
    }
    // Automatic detection into German, from the given source. It can be called again with another
    // source, or with the service already linked and a view open, which then changes at the next
    // settle().
    void listen(std::string source = "system") {
        service->source.set(std::move(source));
        service->sourceLang.set("auto");
        service->targetLang.set("de");
        service->setStatus(Status::listening);
        state->links().interpreter.assign(service.get());
    }
    // Changes reach the view at the next turn; its old rows go then.
    static void settle() {
        // The order matters: the first call lets the view rebuild and put its old rows up for
        // deletion, the second deletes them. Otherwise a search by name could still find an old
        // row.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The named rows, in their order.
    static std::vector<std::string> rows(const QWidget& view) {
        // Looks at buttons only: the load row without a sample is a mere label and does not appear
        // here.
        std::vector<std::string> names;
        for (const auto* row : view.findChildren<QAbstractButton*>())
            if (row->objectName().startsWith("tray.")) names.push_back(row->objectName().toStdString());
        return names;
    }
    // Null when no button has that name. The pointer may die with the next settle(), so fetch the
    // row again after a change.
    static QAbstractButton* rowOf(const QWidget& view, const char* name) {
        return view.findChild<QAbstractButton*>(name);
    }
    // The label texts below the widget, in the order of the widget tree. They are copies, so the
    // widget may be a temporary that is gone by the next statement.
    static std::vector<std::string> texts(const QWidget& widget) {
        std::vector<std::string> found;
        for (const auto* label : widget.findChildren<KitLabel*>()) found.push_back(label->text());
        return found;
    }
    static std::vector<bool> checks(const std::vector<AMenuEntry>& entries) {
        std::vector<bool> found;
        for (const auto& entry : entries) found.push_back(entry.checked);
        return found;
    }
    std::string name(std::string_view code) const { return LanguageNames::inInterface(code, state->ui()); }

    // The noting queue, the dictation service and the watch are made in this order: the watch
    // refers to the service and is destroyed before it.
    NotingSpeech speech{*state};
    DictationService dictation{state->ui(),    state->settings(), state->models(), state->records(),
                               state->links(), state->shared(),   nullptr};
    DictationWatch watch{dictation};
    std::vector<QRect> loadRows;
    std::vector<std::string> details;
    // The parts add up to the totals: 2.5 + 2 = 4.5 for the processor, and 1,000,000,000 +
    // 260,000,000 bytes for the memory.
    const UsageSample sample{.cpu = 4.5,
                             .gpu = 0,
                             .memoryBytes = 1'260'000'000,
                             .parts = {{UsagePart::app, 2.5, 0, 1'000'000'000}, {UsagePart::llm, 2, 0, 260'000'000}}};
    // The rows without a known update. Its row belongs before "tray.open", at index 5.
    const std::vector<std::string> usualRows{"tray.quick", "tray.grammar", "tray.dictation", "tray.interpreter",
                                             "tray.load",  "tray.open",    "tray.settings",  "tray.quit"};
};

TEST_F(MenuPanelViewTest, OnlyAListeningInterpreterGivesTheListeningBlock) {
    EXPECT_EQ(rows(*view(sample)), usualRows) << "no interpreter service";
    state->links().interpreter.assign(service.get());
    // A new view for each status, so this tells what a view shows from the start; switching an
    // open one has its own test. While listening there are three value rows: source, voice and
    // view, in that order.
    for (const Status status : {Status::idle, Status::starting, Status::listening, Status::finishing, Status::error}) {
        service->setStatus(status);
        const auto shown = view(sample);
        const bool listening = status == Status::listening;
        EXPECT_EQ(shown->showsListening(), listening) << int(status);
        EXPECT_EQ(rows(*shown), (listening ? std::vector<std::string>{"tray.langs", "tray.stop"} : usualRows))
            << int(status);
        EXPECT_EQ(shown->valueEntries().size(), listening ? 3u : 0u) << int(status);
    }
}

TEST_F(MenuPanelViewTest, TheLanguagesRowNamesTheDetectedLanguageOnceKnownAndRunsTheInterpreterAction) {
    listen();
    const auto shown = view();
    const QAbstractButton* languages = rowOf(*shown, "tray.langs");
    ASSERT_TRUE(languages);
    // The source is "auto" and nothing is detected yet, so the row names the automatic choice
    // itself.
    EXPECT_EQ(texts(*languages), std::vector<std::string>{text("ws.autoDetect") + " → " + name("de")});
    service->detectedLang.set("fr");
    settle();
    languages = rowOf(*shown, "tray.langs");
    EXPECT_EQ(texts(*languages), std::vector<std::string>{name("fr") + " → " + name("de")});
    service->sourceLang.set("en");
    settle();
    EXPECT_EQ(texts(*rowOf(*shown, "tray.langs")), std::vector<std::string>{name("en") + " → " + name("de")})
        << "a chosen language wins over the detected one";
    // The click must leave the panel's action alone in the list: opening the interpreter makes no
    // call to the service.
    rowOf(*shown, "tray.langs")->click();
    EXPECT_EQ(service->calls, std::vector<std::string>{"interpreter"});
}

TEST_F(MenuPanelViewTest, TheListeningHeaderNamesWhereTheTranslationsGo) {
    // Set to this machine without its local model, the translations stay here, signed in or not; set to the cloud,
    // they wait for the sign-in until there is an account.
    const std::string signIn = text("ws.signInToUse");
    // Each entry holds the provider, the text expected signed out and the text expected signed in.
    // The local one is the same in both, so an account must make no difference to it.
    for (const auto& [provider, out, in] :
         {std::tuple<std::string, std::string, std::string>{"local", "Tolvex Offline", "Tolvex Offline"},
          {"cloud:tolvex", signIn, "Tolvex Cloud"}}) {
        ASSERT_TRUE(state->settings().save(
            {{"interpreterProvider", provider}, {"interpreterAsrProvider", provider == "local" ? "local" : "cloud"}}));
        listen();
        for (const bool signedIn : {false, true}) {
            state->account().setSignedIn(signedIn ? std::optional(AccountStore::Account{"a@b.c", "pass", std::nullopt})
                                                  : std::nullopt);
            const auto shownTexts = texts(*view());
            const std::string& name = signedIn ? in : out;
            EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), name), shownTexts.end())
                << provider << " " << name;
        }
        state->account().setSignedIn(std::nullopt);
    }
}

// A named microphone still checks the microphone entry, while a source that is neither kind checks
// none and yet reads as the microphone.
TEST_F(MenuPanelViewTest, TheSourceRowChecksTheSoundOrTheMicrophoneAndSetsWhatIsPicked) {
    struct Row {
        std::string source;
        std::string value;
        std::vector<bool> checked;
    };
    for (const Row& row : std::vector<Row>{{"system", text("ws.systemSound"), {true, false}},
                                           {"mic:usb-1", text("ws.microphone"), {false, true}},
                                           {"line", text("ws.microphone"), {false, false}}}) {
        listen(row.source);
        const auto shown = view();
        const auto entries = shown->valueEntries().at(0);
        EXPECT_EQ(checks(entries), row.checked) << row.source;
        const auto shownTexts = texts(*shown);
        EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), row.value + " ▾"), shownTexts.end()) << row.source;
        service->calls.clear();
        // The microphone is picked first, then the sound. Picking it asks for the default
        // microphone even where "mic:usb-1" was in use, and the exact list shows that no action of
        // the panel ran along.
        entries[1].action();
        entries[0].action();
        EXPECT_EQ(service->calls, (std::vector<std::string>{"setSource mic:default", "setSource system"}))
            << "the panel stays open";
    }
}

TEST_F(MenuPanelViewTest, APickedVoiceIsSavedThenTheDuckingFollowsAndThePanelStays) {
    listen();
    const auto shown = view();
    const auto voices = SpeechVoices::all();
    auto entries = shown->valueEntries().at(1);
    ASSERT_EQ(entries.size(), voices.size());
    // The expected checks are worked out from the voices' ids, so the test holds for a list of
    // another length, as long as it has the fourth voice picked below.
    std::vector<bool> defaultChecked;
    for (const auto& voice : voices) defaultChecked.push_back(voice.id == SpeechVoices::defaultVoice);
    EXPECT_EQ(checks(entries), defaultChecked) << "no voice saved: the default one";
    const auto shownTexts = texts(*shown);
    const std::string defaultLabel = speechVoiceLabel(voices[0], false) + " ▾";
    // The label above was made from the first voice; this makes sure that the first is the default
    // one, on which that expectation rests.
    EXPECT_EQ(voices[0].id, SpeechVoices::defaultVoice);
    EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), defaultLabel), shownTexts.end());

    entries[3].action();
    EXPECT_EQ(state->settings().store().string("interpreterTtsVoice"), voices[3].id);
    EXPECT_EQ(speech.calls, std::vector<std::string>{"syncDuck " + voices[3].id}) << "after the save";
    EXPECT_TRUE(service->calls.empty()) << "the panel stays open";
    // Asks the view again, because the entries taken before the pick are a copy and keep their old
    // check marks.
    EXPECT_TRUE(shown->valueEntries().at(1)[3].checked);
}

TEST_F(MenuPanelViewTest, TheViewRowShowsTheChosenKind) {
    listen();
    // Saved before the view is made. The view row is the third value row, and the teleprompter is
    // the second of its two kinds.
    state->settings().save({{"interpreterView", "teleprompter"}});
    const auto shown = view();
    const auto entries = shown->valueEntries().at(2);
    EXPECT_EQ(checks(entries), (std::vector<bool>{false, true}));
    const auto shownTexts = texts(*shown);
    EXPECT_NE(std::find(shownTexts.begin(), shownTexts.end(), text("ws.view.teleprompter") + " ▾"), shownTexts.end());
}

// A screen reader hears each value row as an item of the panel's menu that opens a menu, named by its title and the
// value it holds.
TEST_F(MenuPanelViewTest, TheValueRowsReadAsMenuItemsWithTheirTitleAndValue) {
    listen();
    const auto shown = view();
    std::vector<std::string> read;
    for (auto* menu : shown->findChildren<AMenu*>()) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(menu);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->role(), QAccessible::MenuItem);
        EXPECT_TRUE(reader->state().hasPopup);
        // With a child, a reader could come upon the label as a separate item besides the row that
        // already speaks its text.
        EXPECT_EQ(reader->childCount(), 0) << "its label is part of it";
        read.push_back(reader->text(QAccessible::Name).toStdString());
    }
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], text("ws.whatToTranslate") + ": " + text("ws.systemSound"));
    for (const auto& name : read) EXPECT_NE(name.find(": "), std::string::npos) << name;
}

TEST_F(MenuPanelViewTest, StopFinishesTheInterpreterThenRunsTheInterpreterAction) {
    listen();
    state->settings().save({{"interpreterHotkey", "Ctrl+Alt+I"}});
    const auto shown = view();
    QAbstractButton* stop = rowOf(*shown, "tray.stop");
    ASSERT_TRUE(stop);
    ASSERT_TRUE(stop->findChild<AKeys*>());
    // The saved hotkey is one string, split at the plus signs into a key cap each.
    EXPECT_EQ(stop->findChild<AKeys*>()->keys(), (std::vector<std::string>{"Ctrl", "Alt", "I"}));
    stop->click();
    // The service's call and the panel's action share a list, so this also proves that stopping
    // comes first.
    EXPECT_EQ(service->calls, (std::vector<std::string>{"finishAndStop", "interpreter"}));
}

TEST_F(MenuPanelViewTest, TheDictationRowIsALivePillOnlyWhileRecordingAndFollowsThePhase) {
    state->links().dictation.assign(&dictation);
    // First a new view for each phase; after the loop, one view that stays open while the phase
    // changes. The loop ends in an error, hence the return to idle.
    for (const Phase phase : {Phase::idle, Phase::recording, Phase::transcribing, Phase::error}) {
        dictation.setPhase(phase);
        const auto shown = view();
        const QAbstractButton* row = rowOf(*shown, "tray.dictation");
        EXPECT_EQ(row->findChild<ALiveDot*>() != nullptr, phase == Phase::recording) << int(phase);
    }
    dictation.setPhase(Phase::idle);
    const auto shown = view();
    EXPECT_FALSE(rowOf(*shown, "tray.dictation")->findChild<ALiveDot*>());
    dictation.setPhase(Phase::recording);
    settle();
    EXPECT_TRUE(rowOf(*shown, "tray.dictation")->findChild<ALiveDot*>()) << "an open panel follows the phase";
}

TEST_F(MenuPanelViewTest, TheUsualRowsShowTheirHotkeysTheLoadAndTheUpdateWhileOneIsKnown) {
    // An empty hotkey means none is set, so the row has no key caps at all, not an empty one.
    state->settings().save({{"hotkey", ""}, {"grammarHotkey", "Ctrl+Alt+G"}});
    auto shown = view(sample);
    EXPECT_FALSE(rowOf(*shown, "tray.quick")->findChild<AKeys*>()) << "no hotkey: a plain title";
    ASSERT_TRUE(rowOf(*shown, "tray.grammar")->findChild<AKeys*>());
    EXPECT_EQ(rowOf(*shown, "tray.grammar")->findChild<AKeys*>()->keys(),
              (std::vector<std::string>{"Ctrl", "Alt", "G"}));
    EXPECT_EQ(texts(*rowOf(*shown, "tray.load")).front(), UsageTexts::summary(state->ui(), sample));

    state->updates().update.set(UpdateFeed{.version = "2.4.1"});
    settle();
    auto withUpdate = usualRows;
    withUpdate.insert(withUpdate.begin() + 5, "tray.update");
    ASSERT_EQ(rows(*shown), withUpdate) << "an open panel shows the update at once";
    EXPECT_EQ(texts(*rowOf(*shown, "tray.update")),
              std::vector<std::string>{text("upd.available", {{"version", "2.4.1"}}) + "…"});

    // The load row is left out because it answers only on screen and does not write into this
    // list; its own test covers it. The other eight must each act once, in the order they stand.
    for (const auto& name : withUpdate)
        if (name != "tray.load") rowOf(*shown, name.c_str())->click();
    EXPECT_EQ(service->calls, (std::vector<std::string>{"quick", "grammar", "dictation", "interpreter", "update",
                                                        "open", "settings", "quit"}));
}

// A hotkey that another program holds is listed as held, to the eye and to a screen reader; the others are not.
TEST_F(MenuPanelViewTest, AHotkeyAnotherProgramHoldsIsMarkedHeldInItsRow) {
    state->settings().save({{"hotkey", "Ctrl+Alt+Y"}, {"grammarHotkey", "Ctrl+Alt+G"}, {"dictationHotkey", ""}});
    // Dictation is reported as held although its hotkey is empty. With no key to show, its row
    // must not carry the mark, so the report alone is not enough.
    state->links().hotkeyHeld = [](std::string_view key) { return key == "hotkey" || key == "dictationHotkey"; };
    auto shown = view(sample);
    EXPECT_EQ(texts(*rowOf(*shown, "tray.quick")),
              (std::vector<std::string>{text("ws.menuQuick"), text("hk.heldShort")}));
    // The description gives the key first and then the long text, while the row itself shows the
    // short one.
    EXPECT_EQ(rowOf(*shown, "tray.quick")->accessibleDescription().toStdString(), "Ctrl+Alt+Y, " + text("hk.held"));
    EXPECT_EQ(texts(*rowOf(*shown, "tray.grammar")), std::vector<std::string>{text("ws.menuGrammar")});
    EXPECT_EQ(rowOf(*shown, "tray.grammar")->accessibleDescription().toStdString(), "Ctrl+Alt+G");
    EXPECT_EQ(texts(*rowOf(*shown, "tray.dictation")).size(), 1u) << "no key, nothing held";
}

TEST_F(MenuPanelViewTest, TheRowsAreKeyboardStopsThatActOnReturnAndSpace) {
    const auto shown = view(sample);
    QAbstractButton* quick = rowOf(*shown, "tray.quick");
    QAbstractButton* grammar = rowOf(*shown, "tray.grammar");
    EXPECT_TRUE(quick->focusPolicy() & Qt::TabFocus);
    // Qt's buttons answer to Space by default but not to Return, so both keys are tried.
    QTest::keyClick(quick, Qt::Key_Return);
    QTest::keyClick(grammar, Qt::Key_Space);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"quick", "grammar"}));
}

TEST_F(MenuPanelViewTest, TheLoadRowHandsItsPlaceAndThePartLinesOnAndReadsMeasuringWithoutASample) {
    const auto measuring = view();
    EXPECT_FALSE(rowOf(*measuring, "tray.load")) << "no sample: nothing to click";
    const auto* label = measuring->findChild<KitLabel*>("tray.load");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), text("tray.usageMeasuring"));
    // A reader hears it as an item of the menu that cannot be chosen yet.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label->parentWidget());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::MenuItem);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), text("tray.usageMeasuring"));
    EXPECT_TRUE(read->state().disabled);

    const auto shown = view(sample);
    QAbstractButton* load = rowOf(*shown, "tray.load");
    load->click();
    EXPECT_TRUE(loadRows.empty()) << "a row not on screen opens nothing";
    // Away from the screen's corner, a place given in the view's own coordinates would differ from
    // the one expected, which is in screen coordinates.
    shown->move(100, 50);
    shown->show();
    load->click();
    ASSERT_EQ(loadRows.size(), 1u);
    EXPECT_EQ(loadRows[0], QRect(load->mapToGlobal(QPoint(0, 0)), load->size()));
    EXPECT_EQ(details, UsageTexts::partLines(state->ui(), sample));
    EXPECT_TRUE(service->calls.empty()) << "the panel stays open";
}

TEST_F(MenuPanelViewTest, ThePointerEnteringTheNextRowBeforeLeavingThisOneKeepsTheNextRowLit) {
    const auto shown = view(sample);
    shown->show();
    QAbstractButton* quick = rowOf(*shown, "tray.quick");
    QAbstractButton* grammar = rowOf(*shown, "tray.grammar");
    const QPointF inside(40, 15);
    // Sent by hand to fix the order: the next row is entered before this one is left. If leaving
    // cleared the highlight whichever row had it, the second row would go dark here; a leave may
    // only clear its own row.
    QEnterEvent enterQuick(inside, inside, quick->mapToGlobal(inside));
    QApplication::sendEvent(quick, &enterQuick);
    EXPECT_EQ(shown->hover(), "quick");
    QEnterEvent enterGrammar(inside, inside, grammar->mapToGlobal(inside));
    QApplication::sendEvent(grammar, &enterGrammar);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(quick, &leave);
    EXPECT_EQ(shown->hover(), "grammar");
    // Left of the title: the highlight, which stands 6 in from the card's side.
    EXPECT_NE(grabbed(*grammar).pixelColor(10, 15), grabbed(*quick).pixelColor(10, 15)) << "the lit row is drawn lit";
    // Three in from the side lies outside the highlight, so there the lit and the unlit row must
    // look the same.
    EXPECT_EQ(grabbed(*grammar).pixelColor(3, 15), grabbed(*quick).pixelColor(3, 15));
    QApplication::sendEvent(grammar, &leave);
    EXPECT_EQ(shown->hover(), "");
}

TEST_F(MenuPanelViewTest, AnOpenPanelSwitchesBlockWhenTheInterpreterStartsAndStopsListening) {
    state->links().interpreter.assign(service.get());
    const auto shown = view(sample);
    EXPECT_EQ(rows(*shown), usualRows);
    const int usualHeight = shown->sizeHint().height();
    // The service is linked already, so what the open view sees is the change of status. The new
    // block has fewer rows, and its size hint must follow so that the panel can fit itself to it.
    listen();
    settle();
    EXPECT_TRUE(shown->showsListening());
    EXPECT_EQ(rows(*shown), (std::vector<std::string>{"tray.langs", "tray.stop"}));
    EXPECT_NE(shown->sizeHint().height(), usualHeight);
    // Finishing is no longer listening: the usual rows return before the service is idle.
    service->setStatus(Status::finishing);
    settle();
    EXPECT_EQ(rows(*shown), usualRows);
}

// As in a menu: the keyboard is on the first row when the panel shows, Down and Up go to the next and the previous
// row, value rows included, and round from the last row to the first and back.
TEST_F(MenuPanelViewTest, UpAndDownGoFromRowToRowAndRoundTheEnds) {
    struct Case {
        const char* block;
        std::vector<Qt::Key> keys;
        std::vector<std::string> reached;  // the row's accessible name after each key
    };
    const std::string source = text("ws.whatToTranslate") + ": " + text("ws.systemSound");
    const std::string languages = text("ws.autoDetect") + " → " + name("de");
    // The usual case starts on the first row: two Down reach dictation, two Up lead back, the
    // third goes round to the last row and Down returns. In the listening case Down reaches the
    // first value row, and Up from the languages goes round to stop.
    for (const Case& row : std::vector<Case>{
             {"usual",
              {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down},
              {text("ws.menuGrammar"), text("ws.page.dictation"), text("ws.menuGrammar"), text("ws.menuQuick"),
               text("tray.quit"), text("ws.menuQuick")}},
             {"listening", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}, {source, languages, text("ws.stop")}},
         }) {
        SCOPED_TRACE(row.block);
        // The usual case has to come first, since nothing here takes the listening state back.
        if (std::string(row.block) == "listening") listen();
        const auto shown = view(sample);
        shown->show();
        // Keyboard focus exists only in an active window, so the test waits for that before it
        // asks which row has it.
        QApplication::setActiveWindow(shown.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(shown.get()));
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->accessibleName().toStdString(),
                  std::string(row.block) == "usual" ? text("ws.menuQuick") : languages);
        for (std::size_t k = 0; k < row.keys.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), row.keys[k]);
            ASSERT_TRUE(QApplication::focusWidget());
            EXPECT_EQ(QApplication::focusWidget()->accessibleName().toStdString(), row.reached[k]) << k;
        }
        EXPECT_TRUE(service->calls.empty()) << "moving acts on nothing";
    }
}

// The card, its border and the load details' card are drawn in the colours of each skin and appearance: aurora's
// floating colours in aurora, the skin's own raised surface and line in the others, never aurora's tint elsewhere.
TEST_F(MenuPanelViewTest, TheCardsTakeTheColoursOfEverySkinAndAppearance) {
    struct Case {
        Skin skin;
        DynColor fill, border, detailsBorder;
    };
    const QColor ground(Qt::black);
    std::set<QRgb> darkFills;
    for (const Case& row : std::vector<Case>{{Skin::aurora, A::pop, A::line, A::soft2},
                                             {Skin::indigo, SkinField::elevated, SkinField::line, SkinField::line},
                                             {Skin::graphite, SkinField::elevated, SkinField::line, SkinField::line}}) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            SCOPED_TRACE(std::string(rawValue(row.skin)) + (appearance == Appearance::dark ? " dark" : " light"));
            Skins::setCurrent(row.skin);
            ThemeHub::shared().setAppearance(appearance);
            // Resolves a colour for the row's own skin and appearance, independent of the current
            // settings that the panel draws with.
            const auto colour = [&](const DynColor& token) { return resolve(token, appearance, row.skin); };
            MenuPanel panel([](const QRect&) { return std::optional<QRect>(QRect(0, 0, 1366, 768)); });
            panel.toggle(QRect(600, 0, 24, 24), view(sample));
            panel.toggleLoadDetails(QRect(600, 100, 329, 30), UsageTexts::partLines(state->ui(), sample));
            ASSERT_TRUE(panel.details());
            QApplication::processEvents();

            const QImage card = paintedOver(*panel.menuCard(), ground);
            // Colours may be translucent, so the expectation is blended as the card is painted:
            // the fill over the black ground, and the border over that fill.
            const QColor fill = over(colour(row.fill), ground);
            const int middle = card.width() / 2;
            // Taken at the middle of the top edge, clear of the corners: row 0 is the border and
            // row 3 the fill above the content.
            EXPECT_TRUE(near(card.pixelColor(middle, 3), fill)) << card.pixelColor(middle, 3).name().toStdString();
            EXPECT_TRUE(near(card.pixelColor(middle, 0), over(colour(row.border), fill)))
                << card.pixelColor(middle, 0).name().toStdString();
            if (appearance == Appearance::dark) darkFills.insert(card.pixelColor(middle, 3).rgb());

            const QImage details = paintedOver(*panel.details(), ground);
            EXPECT_TRUE(near(details.pixelColor(details.width() / 2, 3), fill));
            EXPECT_TRUE(near(details.pixelColor(details.width() / 2, 0), over(colour(row.detailsBorder), fill)));
            panel.close();
        }
    }
    // A set keeps equal colours once, so two skins sharing a dark fill would leave fewer than
    // three.
    EXPECT_EQ(darkFills.size(), 3u) << "each skin has its own dark card";
}

}  // namespace
}  // namespace tolvex::test
