/*
 * Drives the quick panel's view as a user would and reads back what it shows. A test typically
 * sets the source on the model, starts a run, lets the queue settle with finish(), until() or
 * runUntil(), and then looks widgets up by object name. The view reaches the outside through its
 * actions, which are logged as strings in `calls`, so order and arguments can be compared in one
 * step. Answers come from a scripted client whose gate holds them back, or, in the cloud tests,
 * from a local chat server behind the app's own client. Settings, skin, appearance and the text
 * system outlast a single check, so tests that loop or replace hooks set them anew or put them
 * back.
 */
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "App/Skin.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "Localization/ModelError.hpp"
#include "Net/HTTP.hpp"
#include "OtherApps/TextSystem.hpp"
#include "QuickPanelFixture.hpp"
#include "Settings/SettingsStore.hpp"
#include "TextEngine/ReplaceEdges.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "Tray/QuickPanelResult.hpp"
#include "Tray/QuickPanelView.hpp"
#include "support/FakeChatServer.hpp"
#include "support/LongAnswers.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/qt/EventLoopPing.hpp"
#include "support/qt/RunEvents.hpp"

namespace tolvex::test {
namespace {

using Shown = QuickPanelResult::Shown;

// Adds the view and a log of its actions to the fixture, which supplies the state, model, client,
// queue and clock. Without a reply queued by the test, the scripted client's answer is "Hello
// there", which several tests below expect.
class QuickPanelViewTest : public QuickPanelFixture {
protected:
    // Replaces any earlier view, so tests call it again after changing settings. The new view is
    // made before the old one is destroyed, which means both exist for a moment on the same model.
    QuickPanelView& build() {
        view = std::make_unique<QuickPanelView>(
            state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
            state->account(), *model,
            QuickPanelView::Actions{
                .close = [this] { calls.push_back("close"); },
                .openMain = [this] { calls.push_back("openMain"); },
                .openSettings = [this] { calls.push_back("openSettings"); },
                .paste = [this](const std::string& text,
                                bool replaceAll) { calls.push_back("paste " + text + (replaceAll ? " all" : "")); }},
            manual);
        // The pixel samples and clicks work on laid-out geometry, and isVisible() is true only for
        // a child of a shown window, hence a fixed size and show() here.
        view->resize(520, 290);
        view->show();
        return *view;
    }
    // The plain text of the result area's widget of that name.
    std::string shownText(const char* name) const {
        auto* text = view->result().findChild<KitText*>(name);
        return text ? text->document().toPlainText().toStdString() : "<none>";
    }
    std::vector<HistoryEntry> history() { return state->records().history().entries(365); }

    // Null until build() is called.
    std::unique_ptr<QuickPanelView> view;
    // The actions in the order they came, such as "close" and then "paste Hello". A paste that
    // replaces the whole field ends in " all".
    std::vector<std::string> calls;
};

TEST_F(QuickPanelViewTest, TheResultAreaShowsTheHoldBeforeAnErrorAndAnErrorBeforeAResult) {
    build();
    EXPECT_EQ(view->result().shown(), Shown::hint);
    // With a hotkey set, the hint is a KeysText; without one, a KitText has the same name. The
    // hotkey expected below comes from the fixture.
    const auto* hint = view->result().findChild<KeysText*>("hud.hint");
    ASSERT_TRUE(hint) << "an empty source names the hotkey";
    EXPECT_NE(view->emptySource().find("Ctrl Alt Y"), std::string::npos) << view->emptySource();

    // A large text in translate mode: notice with grouped numbers, a preview cut at 600 characters, the button.
    client.closeGate();
    // The second value tells whether the text is the whole field the user was in. It changes the
    // source label and, for a correction, how the answer is pasted back.
    model->setShown({std::string(150000, 'x'), false});
    model->showing();
    // run(false) asks for a run and stops at the notice when the text is too large; run(true) is
    // the confirmed run that goes past it.
    model->run(false);
    EXPECT_EQ(view->result().shown(), Shown::held);
    EXPECT_NE(shownText("hud.large").find("150,000"), std::string::npos) << shownText("hud.large");
    EXPECT_EQ(shownText("hud.preview"), std::string(600, 'x') + "…");
    model->setMode(QuickPanelMode::grammar);
    model->run(false);
    EXPECT_EQ(view->result().shown(), Shown::held);
    EXPECT_EQ(shownText("hud.preview"), "<none>") << "no preview for a correction";

    // Confirmed, it waits for the answer; a failure with no message shows the fallback.
    auto* anyway = view->result().findChild<AButton*>("hud.anyway");
    ASSERT_TRUE(anyway);
    // Queued while the gate is still closed: the click starts the job, but the failure can't
    // arrive before the busy text has been checked.
    client.enqueue({ScriptedModelClient::Reply::failure(ModelError(""))});
    QTest::mouseClick(anyway, Qt::LeftButton);
    EXPECT_EQ(view->result().shown(), Shown::busy);
    EXPECT_EQ(shownText("hud.busy"), text("hud.grammar.busy"));
    client.openGate();
    finish();
    EXPECT_EQ(view->result().shown(), Shown::error);
    EXPECT_EQ(shownText("hud.errorText"), text("hud.noResult"));
    EXPECT_TRUE(history().empty());
}

TEST_F(QuickPanelViewTest, ACorrectionIsMarkedOnlyOnceItEndedAndEachTextTakesItsOwnDirection) {
    build();
    client.enqueue({ScriptedModelClient::Reply::answer("I went yesterday.")});
    show("I go yesterday.", QuickPanelMode::grammar);
    // The marked and the plain result share the name "hud.result", so the widget's class is what
    // tells them apart.
    EXPECT_TRUE(qobject_cast<CorrectedText*>(view->result().findChild<KitText*>("hud.result")));
    model->session().setResult("Partly");
    // While a correction still runs its text is plain.
    client.closeGate();
    model->run(false);
    // Stands in for a part of the answer arriving in mid-run. Any text at all takes the area from
    // busy to result, though the job hasn't ended.
    model->session().setResult("I went");
    EXPECT_EQ(view->result().shown(), Shown::result);
    EXPECT_FALSE(qobject_cast<CorrectedText*>(view->result().findChild<KitText*>("hud.result")));
    client.openGate();
    finish();

    // An Arabic source held in translate mode previews right to left; its English answer reads left to right.
    std::string arabic;
    while (arabic.size() < 200100) arabic += "مرحبا بالعالم ";
    client.enqueue({ScriptedModelClient::Reply::answer("Hello world")});
    model->setMode(QuickPanelMode::translate);
    // The loop above counts bytes, not characters: a round adds 26 bytes for 14 characters, so
    // 7,697 rounds give 200,122 bytes and 107,758 characters. That is enough to be held, which the
    // preview needs.
    model->setShown({arabic, false});
    model->showing();
    model->run(false);
    EXPECT_EQ(view->result().findChild<KitText*>("hud.preview")->layoutDirection(), Qt::RightToLeft);
    // The gate is open again by now, so the confirmed run gets its queued answer and the preview
    // gives way to the result.
    model->run(true);
    finish();
    EXPECT_EQ(view->result().findChild<KitText*>("hud.result")->layoutDirection(), Qt::LeftToRight);
}

// Needs no view, as the grouping depends on the interface language alone. A number below a
// thousand gets no separator.
TEST_F(QuickPanelViewTest, NumbersAreGroupedInTheInterfaceLanguage) {
    EXPECT_EQ(QuickPanelResult::grouped(state->ui(), 123456), "123,456");
    EXPECT_EQ(QuickPanelResult::grouped(state->ui(), 7), "7");
}

TEST_F(QuickPanelViewTest, TheFooterFollowsTheResultTheJobAndTheSource) {
    build();
    // `run` is whether the Run button is shown and `runEnabled` whether it can be pressed. They
    // are separate because a hidden button may still be enabled, as with an empty source.
    struct Row {
        std::string source;
        bool running;
        std::string result;
        bool run, runEnabled, copy, replace;
    };
    // Run shows for a source that isn't blank and has no result yet, and is disabled during a job.
    // Copy needs some result, Replace a finished one: with "Hel" while running, Copy is on and
    // Replace off, so half an answer can be copied but not pasted over the source.
    const std::vector<Row> rows{
        {"", false, "", false, true, false, false},        {" \n ", false, "", false, true, false, false},
        {"Hallo", false, "", true, true, false, false},    {"Hallo", true, "", true, false, false, false},
        {"Hallo", true, "Hel", false, false, true, false}, {"Hallo", false, "Hello", false, true, true, true},
    };
    for (const Row& row : rows) {
        client.closeGate();
        model->setShown({row.source, false});
        if (row.running) {
            // A job that lasts until it is told to stop keeps the row in the running state for as
            // long as the checks take. It goes straight to the session, without the client.
            model->session().start([](const ProgressHandler&, std::stop_token stop) {
                while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return std::string();
            });
        } else {
            model->session().cancel();
        }
        // Set after the start or cancel, so that the row's text is what the footer sees, whatever
        // those leave in the session.
        model->session().setResult(row.result);
        const std::string name = row.source + "|" + std::to_string(row.running) + "|" + row.result;
        // isVisibleTo() asks whether the button is hidden within the panel, without depending on
        // the window itself being on screen.
        EXPECT_EQ(view->runButton()->isVisibleTo(view.get()), row.run) << name;
        EXPECT_EQ(view->runButton()->isEnabled(), row.runEnabled) << name;
        EXPECT_EQ(view->copyButton().isEnabled(), row.copy) << name;
        EXPECT_EQ(view->replaceButton().isEnabled(), row.replace) << name;
        EXPECT_EQ(view->spinner()->isVisibleTo(view.get()), row.running) << name;
        // Asks the endless job to stop, so that its loop ends and the next row starts idle.
        model->session().cancel();
        client.openGate();
    }
}

TEST_F(QuickPanelViewTest, KeysRunAndClose) {
    build();
    // Qt matches a window's shortcuts only while that window is active, and a test window isn't
    // sure to become so by itself.
    QApplication::setActiveWindow(view.get());
    show("Guten Morgen");
    // show() has already made a call of its own, so the key's run is counted from here.
    const auto before = client.calls().size();
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);
    finish();
    EXPECT_EQ(client.calls().size(), before + 1) << "Ctrl+Return runs even with a result shown";
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
}

TEST_F(QuickPanelViewTest, ChoicesOtherThanTheStoredOnesAreSavedAndRunAgain) {
    build();
    show("Guten Morgen");
    // Counts the requests that reached the client; the checks below compare differences, since
    // show() made the first one.
    const auto runs = [&] { return client.calls().size(); };
    auto before = runs();
    model->setTargetLang("ru");  // the stored target when none is saved
    model->setStyle(TranslationStyle::formal);
    model->setGrammarStyle(TranslationStyle::direct);
    // Nothing should have started, so there is no job to wait for; draining gives a wrongly posted
    // run the chance to appear in the count.
    main->drain();
    EXPECT_EQ(runs(), before);
    // Holds whether the key was left unset or already stores "ru"; what matters is that no other
    // value was written.
    EXPECT_EQ(state->settings().store().string("targetLanguage").value_or("ru"), "ru");

    model->setTargetLang("fr");
    finish();
    EXPECT_EQ(state->settings().store().string("targetLanguage"), "fr");
    EXPECT_EQ(runs(), before + 1);
    model->setStyle(TranslationStyle::casual);
    finish();
    EXPECT_EQ(state->settings().store().string("activeStyle"), "casual");
    EXPECT_EQ(runs(), before + 2);
    // The switch made on the model and the new style together add one request, so the count goes
    // from two to three past the start.
    model->setMode(QuickPanelMode::grammar);
    model->setGrammarStyle(TranslationStyle::strict);
    finish();
    EXPECT_EQ(state->settings().store().string("grammarStyle"), "strict");
    EXPECT_EQ(runs(), before + 3);
}

TEST_F(QuickPanelViewTest, ARunWithAResultIsRememberedOnceWithThePlaceQuick) {
    // Saved before the panel runs anything, as the entries checked below depend on this setting.
    state->settings().save({{"historyOtherApps", true}});
    build();
    show("Guten Morgen");
    // The second of three runs fails. Two entries at the end, not three, show that a run without a
    // result leaves nothing in the history.
    client.enqueue({ScriptedModelClient::Reply::failure(ModelError("Server said no (500)"))});
    model->run(false);
    finish();
    client.enqueue({ScriptedModelClient::Reply::answer("I go yesterday, corrected")});
    show("I go yesterday", QuickPanelMode::grammar);
    const auto entries = history();
    ASSERT_EQ(entries.size(), 2u);
    // Told apart by kind, so the checks don't depend on the order in which the history returns its
    // entries.
    const auto& correction = entries[0].kind == HistoryEntry::Kind::correction ? entries[0] : entries[1];
    const auto& translation = entries[0].kind == HistoryEntry::Kind::correction ? entries[1] : entries[0];
    EXPECT_EQ(translation.kind, HistoryEntry::Kind::translation);
    EXPECT_EQ(translation.source, "Guten Morgen");
    EXPECT_EQ(translation.result, "Hello there");
    EXPECT_EQ(translation.targetLang, "ru");
    EXPECT_EQ(translation.sourceLang, std::nullopt);
    EXPECT_EQ(translation.place, "quick");
    // A correction stays in the language of its source, so it has no target, while the translation
    // above records "ru".
    EXPECT_EQ(correction.targetLang, std::nullopt);
    EXPECT_EQ(correction.place, "quick");
}

TEST_F(QuickPanelViewTest, TheSourceLabelNamesADetectedLanguageOfTwelveCharactersOrMore) {
    build();
    struct Row {
        std::string source;
        std::optional<std::string> detected;
    };
    // Blanks at the ends don't count: "  Hello world  " has 15 characters but 11 once trimmed, one
    // short of the limit, so no language is named.
    for (const Row& row : std::vector<Row>{{"  Hello world  ", std::nullopt},
                                           {"This is certainly an English sentence about the weather.", "en"},
                                           {"Dies ist ganz sicher ein deutscher Satz über das Wetter.", "de"}}) {
        model->setShown({row.source, false});
        EXPECT_EQ(view->detected(), row.detected) << row.source;
        const std::string label = view->sourceLabel().text();
        // The arrow takes three bytes in UTF-8, hence the last three bytes of the label and not
        // its last character.
        EXPECT_EQ(label.substr(label.size() - 3), "\u2192") << label;
        EXPECT_EQ(label.find(text("ws.autoDetect")) != std::string::npos, !row.detected) << label;
    }
    model->setMode(QuickPanelMode::grammar);
    // For a correction of a whole field the label says just that, with no language and no arrow,
    // as there is no target to point to.
    model->setShown({"x", true});
    EXPECT_EQ(view->sourceLabel().text(), text("hud.wholeField"));
}

TEST_F(QuickPanelViewTest, ReplaceClosesThenPastesKeepingTheSourcesEdges) {
    build();
    client.enqueue({ScriptedModelClient::Reply::answer("Corrected text")});
    // The source has two blanks at each end and the answer none. Replace puts them back, so the
    // log reads "paste " plus "  Corrected text  " plus " all", which gives three blanks after
    // "paste" and three before "all".
    show("  Korrektur text  ", QuickPanelMode::grammar, true);
    view->replaceSource();
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "paste   Corrected text   all"}));
    calls.clear();
    // The source is again the whole field, yet the paste has no " all": a translation goes in
    // without replacing everything, a correction replaces the field.
    show("  Korrektur text  ", QuickPanelMode::translate, true);
    view->replaceSource();
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "paste   Hello there  "}));
}

// A terminal gets the answer typed after its line, where a line break runs the line: neither the triple-clicked
// line's nor the answer's own line breaks reach it, and the footer says so. The window the paste goes to decides: an
// editor keeps them, and a terminal read for another application than the one pasted into counts as unknown.
TEST_F(QuickPanelViewTest, ReplaceIntoATerminalTypesNoLineBreakAndTheFooterSaysSo) {
    // Both are shared by the whole process, so they are kept here and put back at the end for the
    // tests that follow.
    const TextSystemCalls saved = TextSystem::system;
    const pid_t savedTarget = TextSystem::lastTargetPid;
    constexpr pid_t xterm = 4242, editor = 4343, other = 4444;
    // Stands in for asking the desktop which program owns a window: pid 4242 is a terminal and any
    // other pid an editor.
    TextSystem::system.windowKeys = [](pid_t pid) { return WindowKeys::of({pid == xterm ? "xterm" : "mousepad"}); };
    build();
    struct Case {
        pid_t readFor, pastedInto;
        std::string pasted, note;
    };
    // The source ends in a line break. For the terminal, the answer's break becomes a blank and
    // the source's is dropped; the editor keeps both, giving "good day\nto you\n". In the last row
    // the keys were read for 4343 but the paste goes to 4444, so breaks are left out, while the
    // note, settled at reading time, stays empty.
    for (const auto& [readFor, pastedInto, pasted, note] : {
             Case{xterm, xterm, "good day to you", text("hud.terminalSpaces")},
             Case{editor, editor, "good day\nto you\n", ""},
             Case{editor, other, "good day to you", ""},
         }) {
        SCOPED_TRACE(std::to_string(readFor) + " " + std::to_string(pastedInto));
        // Must be set before show(), since the panel reads the window's keys for the target it
        // finds then.
        TextSystem::lastTargetPid = readFor;
        calls.clear();
        client.enqueue({ScriptedModelClient::Reply::answer("good day\nto you")});
        show("$ echo guten tag\n");
        // The keys arrive later, through the main queue. Checking the note or replacing before
        // that would use what was known of the previous target.
        ASSERT_TRUE(main->runUntil([&] { return view->targetReadFor() == readFor; }));
        EXPECT_EQ(view->spacesNote().text(), note);
        // Changed after the reading, so that the third row pastes into a window the panel knows
        // nothing about.
        TextSystem::lastTargetPid = pastedInto;
        view->replaceSource();
        EXPECT_EQ(calls, (std::vector<std::string>{"close", "paste " + pasted}));
    }
    TextSystem::system = saved;
    TextSystem::lastTargetPid = savedTarget;
}

TEST_F(QuickPanelViewTest, CopyPutsTheResultOnTheClipboardAndSaysSoForASecondAndAHalf) {
    build();
    show("Привет, мир 😀");
    view->copyResult();
    EXPECT_TRUE(view->copied());
    EXPECT_EQ(view->copyButton().label().title, text("common.copied"));
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), "Hello there");
    // 1,400 ms is still within the 1,500 ms, and the 100 ms added below reach it exactly. The
    // clock moves by hand, so no real time passes and the limit can be tested to the millisecond.
    manual.advance(std::chrono::milliseconds(1400));
    main->drain();
    EXPECT_TRUE(view->copied());
    manual.advance(std::chrono::milliseconds(100));
    // Turning the clock doesn't itself reset the button; the queue has to run once the time is up.
    ASSERT_TRUE(main->runUntil([&] { return !view->copied(); }));
    EXPECT_EQ(view->copyButton().label().title, text("common.copy"));
}

TEST_F(QuickPanelViewTest, TheEmptySourceHintNamesTheTranslateHotkey) {
    state->settings().save({{"hotkey", ""}});
    // A temporary view without actions, never shown, is enough to ask for the hint. It is built
    // after the save, so it starts from the new setting.
    EXPECT_NE(QuickPanelView(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                             state->links(), state->account(), *model, {}, manual)
                  .emptySource()
                  .find(text("settings.hk.translate")),
              std::string::npos);
    state->settings().save({{"hotkey", "Ctrl+Alt+T"}});
    const std::string hint = QuickPanelView(state->ui(), state->settings(), state->models(), state->records(),
                                            state->workspace(), state->links(), state->account(), *model, {}, manual)
                                 .emptySource();
    EXPECT_NE(hint.find("Ctrl"), std::string::npos) << hint;
    EXPECT_EQ(hint.find(text("settings.hk.translate")), std::string::npos) << hint;
}

// Each job's hint names its own hotkey, drawn as key caps; without one, by the key's name.
TEST_F(QuickPanelViewTest, TheEmptySourceHintNamesTheHotkeyOfThePanelsJobAsKeyCaps) {
    struct Case {
        QuickPanelMode mode;
        std::string hotkey;
        std::string grammarHotkey;
        std::vector<std::string> caps;  // none: the hint is a text naming the key
        std::string reads;
    };
    // The third row has a translate hotkey but none for grammar: the hint then names the grammar
    // key in words and does not fall back to the other job's keys.
    for (const auto& [mode, hotkey, grammarHotkey, caps, reads] : std::vector<Case>{
             {QuickPanelMode::translate, "Ctrl+Alt+Y", "Ctrl+Alt+G", {"Ctrl", "Alt", "Y"}, "Ctrl Alt Y"},
             {QuickPanelMode::grammar, "Ctrl+Alt+Y", "Ctrl+Alt+G", {"Ctrl", "Alt", "G"}, "Ctrl Alt G"},
             {QuickPanelMode::grammar, "Ctrl+Alt+Y", "", {}, text("settings.hk.grammar")},
             {QuickPanelMode::translate, "", "Ctrl+Alt+G", {}, text("settings.hk.translate")},
         }) {
        SCOPED_TRACE(std::string(rawValue(mode)) + " " + hotkey + " " + grammarHotkey);
        state->settings().save({{"hotkey", hotkey}, {"grammarHotkey", grammarHotkey}});
        model->setMode(mode);
        // A source of blanks counts as empty, which is what brings up the hint.
        model->setShown({" ", false});
        build();
        ASSERT_EQ(view->result().shown(), Shown::hint);
        EXPECT_EQ(view->emptySource(), state->ui().t()("hud.emptySource", {{"keys", reads}}));
        const auto* drawn = view->result().findChild<KeysText*>("hud.hint");
        std::vector<std::string> shownCaps;
        // `drawn` is null when the hint is plain text. The empty list then leaves shownCaps empty,
        // which is what a row without caps expects.
        for (const auto& item : drawn ? drawn->items() : std::vector<KeysTextItem>{}) {
            if (item.kind == KeysTextItem::Kind::caps) shownCaps = item.keys;
        }
        EXPECT_EQ(shownCaps, caps);
        if (caps.empty()) {
            EXPECT_EQ(shownText("hud.hint"), view->emptySource());
        }
    }
}

TEST_F(QuickPanelViewTest, TheSegmentSwitchesTheJobAndTheChipsFollowTheModel) {
    build();
    show("Guten Morgen");
    const auto runs = client.calls().size();
    // The first segment is translate, the second grammar; the clicks below rely on that order.
    const auto segments = view->findChildren<ASegment*>();
    ASSERT_EQ(segments.size(), 2u);
    QTest::mouseClick(segments[1], Qt::LeftButton, {}, segments[1]->rect().center());
    EXPECT_EQ(model->mode(), QuickPanelMode::grammar);
    finish();
    EXPECT_EQ(client.calls().size(), runs + 1) << "the switch runs the new job at once";
    EXPECT_TRUE(segments[1]->selected()) << "the segment the user pressed is still the one shown";

    // A value the model takes from elsewhere, as the next show's target, is what the chip names.
    QTest::mouseClick(segments[0], Qt::LeftButton, {}, segments[0]->rect().center());
    finish();
    // Set on the model, past the chip, so the chip has to follow the model's value and not its own
    // last choice.
    model->setTargetLang("ja");
    finish();
    auto* target = view->findChild<AChipMenuBase*>();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->title(), LanguageNames::inInterface("ja", state->ui()));
}

// Every text the panel shows or a reader hears, sorted: the controls' names and tooltips, labels, texts and caps.
std::vector<std::string> panelTexts(const QWidget& panel) {
    std::vector<std::string> texts;
    const auto add = [&](const QString& text) {
        if (!text.isEmpty()) texts.push_back(text.toStdString());
    };
    for (const QWidget* widget : panel.findChildren<QWidget*>()) {
        add(widget->accessibleName());
        add(widget->toolTip());
    }
    for (const auto* label : panel.findChildren<KitLabel*>()) add(QString::fromStdString(label->text()));
    for (const auto* text : panel.findChildren<KitText*>()) add(text->document().toPlainText());
    for (const auto* keys : panel.findChildren<KeysText*>())
        for (const KeysTextItem& item : keys->items()) {
            add(QString::fromStdString(item.text));
            for (const std::string& cap : item.keys) add(QString::fromStdString(cap));
        }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A language switch while the panel is built gives it the texts of a panel built in the new language: the mode switch,
// the pickers' languages and styles, the tooltips, the footer's buttons and the result area alike.
TEST_F(QuickPanelViewTest, ALanguageSwitchRelabelsThePanelAsIfItWereBuiltInTheNewLanguage) {
    struct Case {
        const char* name;
        QuickPanelMode mode;
        std::string source;
    };
    for (const auto& [name, mode, source] : std::vector<Case>{{"translated", QuickPanelMode::translate, "Guten Morgen"},
                                                              {"corrected", QuickPanelMode::grammar, "Helo there"},
                                                              {"hint", QuickPanelMode::translate, ""}}) {
        SCOPED_TRACE(name);
        // The hint's caps name a key in words.
        state->settings().save({{"uiLanguage", "en"}, {"hotkey", "Ctrl+Alt+Space"}});
        state->ui().reloadLocale();
        // Clears the previous round's answer, which would otherwise take the place of the hint in
        // the last case.
        model->session().setResult("");
        if (source.empty()) {
            model->setMode(mode);
            model->setShown({" ", false});
        } else {
            show(source, mode);
        }
        build();
        // Puts the Copy button into its "copied" state, so that the switch has to relabel that
        // text too and not just the usual title.
        if (mode == QuickPanelMode::translate && !source.empty()) view->copyResult();
        const auto english = panelTexts(*view);

        state->settings().save({{"uiLanguage", "ru"}});
        state->ui().reloadLocale();
        const auto relabelled = panelTexts(*view);
        // Makes sure the switch changed something, so the comparison below isn't between two
        // panels that both stayed in English.
        EXPECT_NE(relabelled, english);
        QuickPanelView fresh(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                             state->links(), state->account(), *model, {}, manual);
        // Brings the new panel to the same state before comparing. The clock stands still here, so
        // the first panel still says "copied".
        if (view->copied()) fresh.copyResult();
        EXPECT_EQ(relabelled, panelTexts(fresh));
        // Removed before the next round changes the settings and the model, so no old panel reacts
        // to them.
        view.reset();
    }
}

TEST_F(QuickPanelViewTest, TheButtonsCallTheirActions) {
    build();
    // The loop's order is the order expected in the log. Here the source chip opens the settings;
    // without an account it starts the sign-in instead, as a cloud test below shows.
    for (const char* name : {"hud.openMain", "hud.source", "common.close"}) {
        auto* button = view->findChild<QAbstractButton*>(name);
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"openMain", "openSettings", "close"}));
}

// The panel with a correction and with a held text, in two skins and both appearances: its ground and the line above
// its footer in the appearance's colours, the correction's Replace in the skin's accent. The pictures go next to the
// test programs' folder for a person to look at.
TEST_F(QuickPanelViewTest, ItLooksRightInEverySkinAndAppearance) {
    const std::filesystem::path folder = looksDir();
    build();
    // Seen over black, as the panel's clear pixels show without a compositor.
    const auto expectPainted = [&](bool replaceShown) {
        const QImage seen = paintedOver(*view, Qt::black);
        QColor fill = kit::resolve(A::pop, view.get());
        fill.setAlphaF(fill.alphaF() * 0.95);  // the panel's opacity when none is set
        // The expected ground is blended as the picture is: an opaque fill gets alpha 0.95 and
        // goes over black. The line and the accent are then blended over this ground, not over
        // black.
        const QColor ground = over(fill, Qt::black);
        const QWidget& footer = *view->replaceButton().parentWidget();
        struct Sample {
            const char* name;
            QPoint at;
            QColor expected;
        };
        // The first point lies nine pixels left of the result area, in the margin where no text is
        // drawn. The second is one pixel above the footer; y() counts from the footer's parent, so
        // it fits only while the footer sits directly in the panel.
        std::vector<Sample> samples{
            {"the ground beside the result", view->result().mapTo(view.get(), QPoint(-9, 4)), ground},
            {"the line above the footer", QPoint(footer.width() / 2, footer.y() - 1),
             over(kit::resolve(A::line, view.get()), ground)}};
        const AButton& replace = view->replaceButton();
        // Sampled at half the width but just three pixels below the top edge, above the title, so
        // that no letter is hit.
        if (replaceShown)
            samples.push_back({"the Replace button", replace.mapTo(view.get(), QPoint(replace.width() / 2, 3)),
                               over(kit::resolve(A::accent, &replace), ground)});
        for (const auto& [name, at, expected] : samples)
            EXPECT_TRUE(near(seen.pixelColor(at), expected, 3))
                << name << ": " << seen.pixelColor(at).name().toStdString() << ", not "
                << expected.name().toStdString();
    };
    for (const Skin skin : {Skin::aurora, Skin::graphite}) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            // Skin and appearance are set before the run, so the result is built and painted in
            // the new colours.
            Skins::setCurrent(skin);
            ThemeHub::shared().setAppearance(appearance);
            client.enqueue({ScriptedModelClient::Reply::answer("Ich bin gestern nach Hause gegangen.")});
            show("Ich gehe gestern nach Hause gegangen.", QuickPanelMode::grammar);
            const std::string name = std::string("quick-panel-") + std::string(rawValue(skin)) + "-" +
                                     (appearance == Appearance::dark ? "dark" : "light");
            SCOPED_TRACE(name);
            // Lets pending layout and style changes happen before the picture is taken and the
            // pixels are read.
            QApplication::processEvents();
            EXPECT_TRUE(view->grab().save(QString::fromStdString((folder / (name + ".png")).string())));
            expectPainted(true);
            model->setMode(QuickPanelMode::translate);
            // 120,000 characters in translate mode are held, so this second picture shows the
            // notice in place of the correction.
            model->setShown({std::string(120000, 'a'), false});
            model->showing();
            model->run(false);
            QApplication::processEvents();
            EXPECT_TRUE(view->grab().save(QString::fromStdString((folder / (name + "-held.png")).string())));
            expectPainted(false);
        }
    }
    // Both are shared by the process; this ends the forced appearance and returns to the aurora
    // skin for later tests.
    ThemeHub::shared().setAppearance(std::nullopt);
    Skins::setCurrent(Skin::aurora);
}

// The panel over the app's own cloud client, with the Tolvex cloud's chat models at a stand-in server.
class QuickPanelCloudTest : public QuickPanelViewTest {
protected:
    // Points the cloud at the local server and takes away the scripted client, so requests go
    // through the app's own client. `chat` is already built when this body runs, so its address is
    // known.
    QuickPanelCloudTest() {
        CloudAccess::set(chat.rootUrl(), "pass");
        state->models().translator().setClientOverride({});
    }
    // The HTTP session is shared by the process. Renewed here, while `chat` still exists, it
    // carries nothing tied to this server into the next test.
    ~QuickPanelCloudTest() override { HTTP::shared().renewSession(); }

    // Runs the main queue and the event loop until `done` holds, for at most 20 s.
    bool until(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            main->drain();
            QApplication::processEvents();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A last look after the deadline, for a condition met during the final turn.
        return done();
    }

    FakeChatServer chat{"/model/v1"};
};

TEST_F(QuickPanelCloudTest, StopEndsARequestTheProviderNeverAnswersAndThePanelIsReadyAgain) {
    build();
    chat.enqueue({FakeChatServer::Answer::text({"Hallo"})});
    show("Hello");
    ASSERT_EQ(shownText("hud.result"), "Hallo");
    // Taken after one complete run, so threads that the app keeps between requests are already in
    // the baseline.
    const auto threadsBefore = ownThreads();
    EXPECT_FALSE(view->stopButton()->isVisible()) << "no Stop while nothing runs";

    chat.enqueue({FakeChatServer::Answer::never()});
    model->run(false);
    // Waits until the second request has reached the server, so that Stop meets a request in
    // flight and not one still to be sent.
    ASSERT_TRUE(until([&] { return chat.chatBodies().size() == 2; }));
    EXPECT_EQ(view->result().shown(), Shown::busy);
    ASSERT_TRUE(view->stopButton()->isVisible());
    view->stopButton()->click();
    // Checked with no turn of the event loop in between: the click itself must end the job and
    // bring the panel back.
    EXPECT_FALSE(model->session().isRunning());
    EXPECT_FALSE(view->stopButton()->isVisible());
    EXPECT_EQ(view->result().shown(), Shown::hint);
    EXPECT_TRUE(view->runButton()->isEnabled());
    EXPECT_EQ(model->shown().text, "Hello");
    // Asks whether each thread alive now was already there before; fewer are fine, as idle ones
    // may end. It is polled because the stopped job's thread may take a moment to finish.
    EXPECT_TRUE(until([&] { return std::ranges::includes(threadsBefore, ownThreads()); }))
        << "a thread of the stopped job still runs";
}

// While the language is detected the panel names no source, as before; a language fixed in the settings shows on the
// panel at once and is named in the next request.
TEST_F(QuickPanelCloudTest, TheSourceLanguageFixedInTheSettingsIsTheOneThePanelSends) {
    build();
    const std::string source = "Good evening to everyone in the room";
    const auto named = [this](const std::string& code) { return LanguageNames::inInterface(code, state->ui()); };
    const std::string detected = state->ui().t()("ws.detected", {{"lang", named("en")}});
    model->setShown({source, false});
    // `stored` is JSON rather than a string, so that a row can also store a number where a
    // language code belongs.
    struct Row {
        const char* name;
        nlohmann::json stored;
        std::string asked, label;
    };
    // With "auto" the label names the detected English, but the request leaves the source language
    // out. The number 7 isn't a language code and gives the same result as "auto".
    const std::vector<Row> rows{{"detected", "auto", "Translate the following text into Russian", detected},
                                {"French", "fr", "Translate the following text from French into Russian", named("fr")},
                                {"German", "de", "Translate the following text from German into Russian", named("de")},
                                {"not a text", 7, "Translate the following text into Russian", detected}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        state->settings().save({{"sourceLanguage", row.stored}});
        // Lets the saved setting reach the label before it is read; no run has started yet.
        QApplication::processEvents();
        EXPECT_EQ(view->sourceLabel().text(), row.label + " \u2192");
        // The server's list grows from row to row, so this row's request is recognised by the
        // count going up by one.
        const std::size_t before = chat.chatBodies().size();
        chat.enqueue({FakeChatServer::Answer::text({"Добрый вечер"})});
        show(source);
        ASSERT_TRUE(until([&] { return chat.chatBodies().size() == before + 1 && !model->session().isRunning(); }));
        const std::string asked = chat.userTexts().back();
        // Keeps the instruction alone: the text to translate follows the first colon and blank
        // line.
        EXPECT_EQ(asked.substr(0, asked.find(":\n\n")), row.asked);
        EXPECT_EQ(shownText("hud.result"), "Добрый вечер");
    }
}

TEST_F(QuickPanelCloudTest, ABusyProviderMakesThePanelSayItWaits) {
    build();
    // The reply asks for a wait of 20 seconds, which the panel's message must repeat.
    chat.enqueue({FakeChatServer::Answer::busy("20")});
    model->setShown({"Hello", false});
    model->showing();
    model->run(false);
    ASSERT_TRUE(until([&] { return shownText("hud.busy") == "The provider is busy. Trying again in 20 s\u2026"; }))
        << shownText("hud.busy");
    view->stopButton()->click();
    EXPECT_EQ(view->result().shown(), Shown::hint);
    // Stopped during the wait, the job doesn't try again: the refused request remains the single
    // one.
    EXPECT_EQ(chat.chatBodies().size(), 1u);
}

// The cloud chosen (the shipped default) and no account: the chip asks for the sign-in and a click starts it, and a
// run says to sign in rather than send the text or point to a local download.
TEST_F(QuickPanelCloudTest, SignedOutTheChipAndAFailedRunAskForTheSignIn) {
    // No account, but the address still leads to the test server, so a request sent by mistake
    // would show up in its list.
    CloudAccess::set(chat.rootUrl(), std::nullopt);
    std::vector<std::string> asked;
    // Takes the place of the real sign-in, so that the click is merely recorded.
    state->account().operations.signInWithAccount = [&] { asked.push_back("signIn"); };
    build();
    auto* chip = view->findChild<AChip*>("hud.source");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->label().title, text("ws.signInToUse") + " \u203A");
    model->setShown({"Hello", false});
    model->showing();
    model->run(false);
    ASSERT_TRUE(until([&] { return view->result().shown() == Shown::error; }));
    EXPECT_EQ(shownText("hud.errorText"), ModelError::keyed("err.cloudSignIn").message());
    EXPECT_TRUE(chat.chatBodies().empty()) << "nothing is sent without an account";

    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(asked, std::vector<std::string>{"signIn"});
    // The chip also closes the panel and leaves the workspace at the account section, where the
    // sign-in continues.
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    EXPECT_EQ(state->workspace().settings(), SettingsSection::account);

    // The chip already on screen must change its label; the panel isn't built again.
    state->account().setSignedIn(AccountStore::Account{"a@b.c", "pass", chat.rootUrl()});
    EXPECT_EQ(chip->label().title, "Tolvex Cloud \u203A");
}

// However long the answer, the panel shows it (a correction marked against its original), scrolls it, and Copy and
// Replace give all of it, while the panel keeps answering.
TEST_F(QuickPanelViewTest, ALongAnswerIsShownCopiedAndPastedBackWhileThePanelAnswers) {
    using namespace std::chrono_literals;
    build();
    for (const QuickPanelMode mode : {QuickPanelMode::translate, QuickPanelMode::grammar})
        for (const auto& [name, sentences] : longLengths("She went to school yesterday and ate lunch. ")) {
            SCOPED_TRACE(std::string(rawValue(mode)) + ", " + name);
            // A correction gets a source as long as its answer, so that marking has to compare two
            // long texts. A translation keeps a short source, and the answer alone is long.
            const std::string source = mode == QuickPanelMode::grammar
                                           ? numbered("She go to school yesterday and eat lunch. ", sentences)
                                           : std::string("Sie ging gestern zur Schule.");
            const std::string answer = numbered("She went to school yesterday and ate lunch. ", sentences);
            calls.clear();
            const auto run = [&](std::chrono::milliseconds time) { runEventsFor(time, *main); };
            // Started before the run, so the longest step covers the answer's arrival, the
            // scrolling, the copying and the replacing.
            EventLoopPing ping;
            client.enqueue({ScriptedModelClient::Reply::answer(answer)});
            model->setMode(mode);
            model->setShown({source, true});
            model->showing();
            model->run(false);
            // The longer sources are held and need the confirmed run; the short ones have already
            // started.
            if (model->heldLarge()) model->run(true);
            // The panel idles in its event loop while the answer comes, as the app's does.
            for (int turn = 0; turn < 600 && model->session().isRunning(); ++turn) run(50ms);
            ASSERT_FALSE(model->session().isRunning());
            run(300ms);
            const std::string result = model->session().result();
            // Allows for one lost character, such as a blank at the end of the answer.
            ASSERT_GE(result.size(), answer.size() - 1);
            ASSERT_EQ(view->result().shown(), Shown::result);
            if (auto* scroll = view->findChild<QScrollArea*>()) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                run(200ms);
            }
            view->copyButton().click();
            run(100ms);
            // A plain comparison inside EXPECT_TRUE, here and below: EXPECT_EQ would print both
            // huge texts on a mismatch.
            EXPECT_TRUE(TextSystem::system.clipboard().data(0, "text/plain") == result);
            view->replaceSource();
            // The source was shown as a whole field in both modes, yet just the correction is
            // expected to replace all of it.
            EXPECT_TRUE(calls ==
                        (std::vector<std::string>{"close", "paste " + ReplaceEdges::keep(source, result) +
                                                               (mode == QuickPanelMode::grammar ? " all" : "")}));
            const auto longest = ping.longestStep();
            EXPECT_LT(longest, answeringBound)
                << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
        }
}

}  // namespace
}  // namespace tolvex::test
