/*
 * Types, pastes and clicks in the page that edits one instruction prompt, then compares the
 * editor, the counter, the buttons and the saved settings. Each test starts an app state with
 * chosen settings, opens the page on a prompt and reads the result back through config(). The
 * grammar and interpreter prompts are texts under their own settings, a style's prompt is an entry
 * of "stylePrompts", and the dictation prompt is shown but not stored. An empty stored text stands
 * for the built-in one, so many cases check that "" is saved while the editor shows something
 * else. The last tests cover the page inside the main window, cut texts, control characters and
 * undoing a restore.
 */
#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "SettingsSection/InstructionPage.hpp"
#include "SettingsSection/SEditor.hpp"
#include "Text/Graphemes.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex::test {
namespace {

using nlohmann::json;
using PromptKind = EditablePrompt::Kind;

const EditablePrompt grammarPrompt{PromptKind::grammar};
const EditablePrompt interpreterPrompt{PromptKind::interpreter};
const EditablePrompt dictationPrompt{PromptKind::dictation};
const EditablePrompt formalPrompt = EditablePrompt::forStyle(TranslationStyle::formal);

// Returns the unit joined to itself the given number of times, without a separator, and an empty
// string for zero times.
std::string repeatedText(const std::string& unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

class InstructionPageTest : public SettingsPageFixture {
protected:
    InstructionPage* open(EditablePrompt key) {
        closed = 0;
        return shown(new InstructionPage(state->ui(), state->shared(), *draft, key, [this] { ++closed; }), 680);
    }
    // Puts the text in place of the editor's whole text, as a paste over a selection of all does.
    static void replace(InstructionPage& page, const std::string& text) {
        QTextEdit* field = page.editor()->field();
        field->selectAll();
        field->insertPlainText(QString::fromStdString(text));
        // Runs the events the edit has posted before a test looks at the page or the settings.
        QApplication::processEvents();
    }
    std::string builtIn(EditablePrompt key) const { return PromptSettings::builtIn(key, state->shared()); }
    // Takes both numbers as already grouped text, since the separator depends on the interface
    // language: "1,200" in English.
    std::string counted(const char* count, const char* max) const {
        return state->ui().t()("s.chars", {{"count", count}, {"max", max}});
    }
    // Looks for the colour in the window's pixels, within the counter's rectangle moved to window
    // coordinates. It therefore tests what is painted and not a property of the label.
    bool counterIn(InstructionPage& page, const DynColor& colour) {
        KitLabel* counter = page.counter();
        const QRect area(counter->mapTo(window.get(), QPoint()), counter->size());
        return strongestIn(*window, area, colour);
    }

    int closed = 0;
};

// The units hold characters made of several code points, such as a family emoji joined from four
// people. A limit counted in bytes or code points, or a cut inside such a character, gives another
// text than the expected one.
TEST_F(InstructionPageTest, AnOverlongTextIsCutToItsLimitInUserPerceivedCharacters) {
    struct Row {
        const char* name;
        EditablePrompt key;
        std::string unit;  // several characters, repeated past the limit
        const char* setting;
        const char* limit;
    };
    const std::vector<Row> rows{
        {"emoji sequences", grammarPrompt,
         "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F1E9\U0001F1EA", "grammarSystemPrompt",
         "1,200"},
        {"combining marks", grammarPrompt, "e\u0301a\u0308\u0323", "grammarSystemPrompt", "1,200"},
        {"CJK", formalPrompt, "\u6F22\u5B57", "stylePrompts", "1,200"},
        {"all three", interpreterPrompt, "\U0001F44B\U0001F3FD\u0439\u0306\u6F22", "interpreterSystemPrompt", "2,500"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        InstructionPage* page = open(row.key);
        const std::size_t limit = PromptSettings::maxLength(row.key);
        // With a limit of 1,200 and two characters per unit this makes 2,400 characters. The last
        // row has three per unit and makes 7,500 for a limit of 2,500, so its cut falls inside a
        // unit: 833 units are 2,499 characters, and one more is kept.
        const std::string pasted = repeatedText(row.unit, limit);  // two or three characters per unit
        replace(*page, pasted);
        const std::string kept = text::graphemePrefix(pasted, limit);
        EXPECT_EQ(text::graphemeCount(kept), limit);
        // (Compared as truth values: the texts are too long to print.)
        EXPECT_TRUE(page->editor()->text() == kept);
        // For a style the setting is a dictionary, so the text is looked up under "formal"; for
        // the others the setting is the text itself.
        const json stored = config()[row.setting];
        EXPECT_TRUE((row.key == formalPrompt ? stored["formal"] : stored) == kept);
        EXPECT_EQ(page->counter()->text(), counted(row.limit, row.limit));
        EXPECT_TRUE(counterIn(*page, A::warn));
        // Typing at the limit keeps it.
        QTest::keyClicks(page->editor()->field(), "x");
        // The typed x comes after the last kept character and is the one cut off, so the text does
        // not change.
        EXPECT_TRUE(page->editor()->text() == kept);
        // Below the limit the counter is subtle again.
        replace(*page, text::graphemePrefix(pasted, limit - 1));
        EXPECT_TRUE(counterIn(*page, A::subtle));
    }
}

// What is stored and what is shown part ways here: a blank text is saved as "" but stays blank in
// the editor, so it can still be restored. The built-in text with white space around it also saves
// as "", but it counts as unedited.
TEST_F(InstructionPageTest, ABlankTextOrTheBuiltInOneIsStoredEmptyAndAnyOtherAsTyped) {
    struct Row {
        const char* name;
        std::string typed;  // the built-in text stands where "{}" is
        std::string stored;
        bool restorable;
    };
    const std::vector<Row> rows{
        {"only spaces and line breaks", "  \n\t \n \u2028 ", "", true},
        {"the built-in text in white space", "\n  {} \n\n", "", false},
        {"a text of the user's", "  Write like a lawyer.\n", "  Write like a lawyer.\n", true},
    };
    for (const EditablePrompt key : {grammarPrompt, interpreterPrompt}) {
        const char* setting = key == grammarPrompt ? "grammarSystemPrompt" : "interpreterSystemPrompt";
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(setting) + ": " + row.name);
            // Starts from an own text, so that storing "" is a change the test can see.
            start({{setting, "Be brief."}});
            InstructionPage* page = open(key);
            EXPECT_EQ(page->editor()->text(), "Be brief.");
            std::string typed = row.typed;
            // Puts the real built-in text in the place of "{}". Rows without "{}" are typed as
            // they are.
            if (const auto at = typed.find("{}"); at != std::string::npos) typed.replace(at, 2, builtIn(key));
            replace(*page, typed);
            EXPECT_EQ(config()[setting], row.stored);
            std::string shown = typed;
            std::erase(shown, '\t');  // a control character, dropped as it comes in
            // Apart from tabs the editor keeps the text as typed, with its outer blanks, line
            // breaks and the U+2028 of the first row, even where "" is stored.
            EXPECT_EQ(page->editor()->text(), shown);
            EXPECT_EQ(page->restoreButton()->isEnabled(), row.restorable);
            EXPECT_EQ(page->edited(), row.restorable);
        }
    }
}

// Covers what opening alone does to the settings. Blank or built-in text of the grammar and
// interpreter prompts turns into "", while a style's entry stays as it was, be it missing, empty
// or even a number.
TEST_F(InstructionPageTest, OpeningShowsTheOwnTextElseTheBuiltInOneAndStoresWhatItShows) {
    struct Row {
        const char* name;
        EditablePrompt key;
        const char* setting;
        json stored;        // under the setting before
        std::string shown;  // "" stands for the built-in text
        json after;         // under the setting once the page is open
    };
    // Read from the resource file directly, because the rows are built before any state has been
    // started.
    const std::string interpreterText =
        PromptSettings::builtIn(interpreterPrompt, SharedData(SharedData::resourceFile()));
    const std::vector<Row> rows{
        {"grammar, a blank text", grammarPrompt, "grammarSystemPrompt", "  \n", "", ""},
        {"interpreter, the built-in text", interpreterPrompt, "interpreterSystemPrompt", " " + interpreterText, "", ""},
        {"grammar, an own text", grammarPrompt, "grammarSystemPrompt", "Mind the commas.", "Mind the commas.",
         "Mind the commas."},
        {"a style without an entry", formalPrompt, "stylePrompts", nullptr, "", nullptr},
        {"a style whose entry is empty", formalPrompt, "stylePrompts", {{"formal", ""}}, "", {{"formal", ""}}},
        {"a style whose entry is no text", formalPrompt, "stylePrompts", {{"formal", 5}}, "", {{"formal", 5}}},
        {"a style's own text",
         formalPrompt,
         "stylePrompts",
         {{"formal", "Sir."}, {"casual", "Hey."}},
         "Sir.",
         {{"formal", "Sir."}, {"casual", "Hey."}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null row stands for a setting that is absent, so it starts with no settings given.
        start(row.stored.is_null() ? json::object() : json{{row.setting, row.stored}});
        // Taken before the page opens, so that the comparison at the end shows what opening
        // changed.
        json before = config();
        InstructionPage* page = open(row.key);
        EXPECT_EQ(page->editor()->text(), row.shown.empty() ? builtIn(row.key) : row.shown);
        json after = config();
        // A missing setting reads as null, so the row without an entry also checks that opening
        // does not create "stylePrompts".
        EXPECT_EQ(after.contains(row.setting) ? after[row.setting] : json(), row.after);
        // Nothing else is written.
        before.erase(row.setting);
        after.erase(row.setting);
        EXPECT_EQ(after, before);
    }
}

// Entries of other styles have to survive every write. Restoring an own text sets its entry to ""
// and does not remove it, while a setting of the wrong type gives way to a new dictionary.
TEST_F(InstructionPageTest, AStylesTextIsStoredInItsEntryOfStylePrompts) {
    struct Row {
        const char* name;
        json stored;   // "stylePrompts" before
        bool restore;  // restore, else type "Be formal."
        json after;
    };
    const std::vector<Row> rows{
        {"beside another style's entry",
         {{"casual", "Be fun."}},
         false,
         {{"casual", "Be fun."}, {"formal", "Be formal."}}},
        {"over a value that is no dictionary", "all formal", false, {{"formal", "Be formal."}}},
        {"restored after an own text",
         {{"formal", "Sir."}, {"casual", "Hey."}},
         true,
         {{"formal", ""}, {"casual", "Hey."}}},
        {"restored without an own text", {{"casual", "Hey."}}, true, {{"casual", "Hey."}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start({{"stylePrompts", row.stored}});
        InstructionPage* page = open(formalPrompt);
        if (row.restore) {
            // Without an own text the button is disabled and nothing is clicked. That row then
            // checks that the page adds no "formal" entry by itself.
            if (page->restoreButton()->isEnabled()) page->restoreButton()->click();
            QApplication::processEvents();
            EXPECT_EQ(page->editor()->text(), builtIn(formalPrompt));
            EXPECT_FALSE(page->restoreButton()->isEnabled());
        } else {
            replace(*page, "Be formal.");
        }
        EXPECT_EQ(config()["stylePrompts"], row.after);
    }
}

// The dictationPrompt prompt has no text of the user's: the page shows the built-in one, cut to its limit, and takes no
// typing.
TEST_F(InstructionPageTest, TheDictationPromptIsShownReadOnlyAndNeverStored) {
    start();
    // Both the draft and the saved settings are kept for comparison, so that a change still
    // waiting in the draft would be noticed too.
    const SettingsMap before = draft->values();
    const json stored = config();
    InstructionPage* page = open(dictationPrompt);
    EXPECT_EQ(page->editor()->text(), builtIn(dictationPrompt));
    EXPECT_TRUE(page->editor()->field()->isReadOnly());
    EXPECT_FALSE(page->restoreButton()->isEnabled());
    QTest::keyClicks(page->editor()->field(), "Never mind.");
    EXPECT_EQ(page->editor()->text(), builtIn(dictationPrompt));
    EXPECT_FALSE(page->restoreButton()->isEnabled());
    const auto length = std::int64_t(text::graphemeCount(builtIn(dictationPrompt)));
    // The built-in text's length is counted here and not written down, so a new wording of the
    // prompt does not break the test as long as it fits the limit of 4,000.
    EXPECT_EQ(page->counter()->text(), counted(QuickPanelResult::grouped(state->ui(), length).c_str(), "4,000"));
    EXPECT_EQ(draft->values(), before);
    EXPECT_EQ(config(), stored);

    // A built-in text over the limit shows cut to it.
    const std::string longer = repeatedText("\u00E9\u6F22", 2050);
    start(json::object(), [&](AppEnvironment& made) {
        // Changes a copy of the shared data and puts data made from that copy into the
        // environment, so the state is started with the long prompt.
        json root = made.shared->root();
        root["presets"]["DEFAULT_DICTATION_PROMPT"] = longer;
        made.shared = sharedOf(root);
    });
    const json untouched = config();
    // Opened anew, so that the page is built from the data changed above.
    page = open(dictationPrompt);
    EXPECT_TRUE(page->editor()->text() == text::graphemePrefix(longer, 4000));
    EXPECT_EQ(page->counter()->text(), counted("4,000", "4,000"));
    EXPECT_FALSE(page->restoreButton()->isEnabled());
    EXPECT_EQ(config(), untouched);
}

// With no default to fall back on, the built-in text counts as empty. An empty editor then has
// nothing to restore, and any typed text can be restored to "".
TEST_F(InstructionPageTest, WithoutABuiltInTextTheEditorStartsEmptyAndRestoreEmptiesIt) {
    start(json::object(), [&](AppEnvironment& made) {
        json root = made.shared->root();
        root["presets"].erase("DEFAULT_GRAMMAR_PROMPT");
        made.shared = sharedOf(root);
    });
    InstructionPage* page = open(grammarPrompt);
    EXPECT_EQ(page->editor()->text(), "");
    EXPECT_FALSE(page->restoreButton()->isEnabled());
    QTest::keyClicks(page->editor()->field(), "x");
    EXPECT_EQ(config()["grammarSystemPrompt"], "x");
    ASSERT_TRUE(page->restoreButton()->isEnabled());
    page->restoreButton()->click();
    EXPECT_EQ(page->editor()->text(), "");
    EXPECT_EQ(config()["grammarSystemPrompt"], "");
}

TEST_F(InstructionPageTest, ThePageSaysWhatThePromptIsForAndCountsInTheInterfaceLanguage) {
    struct Row {
        const char* language;
        const char* limit;
    };
    // Russian groups digits with a no-break space, U+00A0, so an ordinary space in the counter
    // would fail. "Sir." counts as 4 characters in both languages.
    for (const auto& row : std::vector<Row>{{"en", "1,200"}, {"ru", "1\u00A0200"}}) {
        SCOPED_TRACE(row.language);
        switches({{"TOLVEX_UI_LANGUAGE", row.language}});
        start();
        InstructionPage* page = open(formalPrompt);
        replace(*page, "Sir.");
        EXPECT_EQ(page->counter()->text(), counted("4", row.limit));
        const auto& t = state->ui().t();
        EXPECT_EQ(InstructionPage::explain(state->ui(), formalPrompt),
                  t("s.in.explainStyle", {{"name", t("style.formal.short")}}));
        std::vector<AStrip*> strips = controls<AStrip>();
        ASSERT_EQ(strips.size(), 1U);
        EXPECT_EQ(strips[0]->kind(), AStrip::Kind::info);
    }
    // The state of the last turn is still running, so these texts are compared in Russian. The
    // dictation prompt has no explanation of its own and shares the grammar one.
    EXPECT_EQ(InstructionPage::explain(state->ui(), grammarPrompt), state->ui().t()("s.in.explainGrammar"));
    EXPECT_EQ(InstructionPage::explain(state->ui(), dictationPrompt), state->ui().t()("s.in.explainGrammar"));
    EXPECT_EQ(InstructionPage::explain(state->ui(), interpreterPrompt), state->ui().t()("s.in.explainInterp"));
}

// In the main window the instruction subpage stays while its text is typed and saved, and Done goes back.
TEST_F(InstructionPageTest, TheSubpageKeepsItsEditorWhileTypedTextIsSavedAndDoneGoesBack) {
    start();
    // The app takes up every save, its interface language too, as the shell does.
    state->settings().onSaved = [this](const std::set<std::string>&) { state->ui().reloadLocale(); };
    MainView view(
        state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
        MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
    view.resize(1366, 768);
    view.show();
    state->workspace().openSettings(SettingsSection::translate, std::nullopt);
    QApplication::processEvents();
    auto* settings = qobject_cast<SettingsPage*>(view.content());
    ASSERT_TRUE(settings);
    settings->openSubpage(SettingsSubpage::instruction(formalPrompt));
    QApplication::processEvents();
    // Turns null once the page is destroyed, which is how the test notices an editor that was
    // replaced by a new one.
    QPointer<InstructionPage> page;
    // Subpages that are hidden may be found among the children too, so the visible one is taken.
    for (auto* found : settings->findChildren<InstructionPage*>())
        if (found->isVisible()) page = found;
    ASSERT_TRUE(page);
    EXPECT_EQ(page->editor()->text(), builtIn(formalPrompt));

    // Expected at the end of the built-in text further down, so the page has to open with its
    // caret there.
    QTest::keyClicks(page->editor()->field(), " Briefly.");
    QApplication::processEvents();
    // Carries out deletions put off by deleteLater(), which processEvents() alone may leave
    // waiting. A page discarded after the save would otherwise still look alive in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(config()["stylePrompts"]["formal"], builtIn(formalPrompt) + " Briefly.");

    QAbstractButton* done = nullptr;
    // The button is found by its accessible name in the current language, so that name is part of
    // what the test holds fixed.
    for (auto* button : page->findChildren<QAbstractButton*>())
        if (button->accessibleName().toStdString() == state->ui().t()("s.done")) done = button;
    ASSERT_TRUE(done);
    done->click();
    QApplication::processEvents();
    EXPECT_FALSE(settings->subpage());
    // Going back may either destroy the page or hide it; both pass.
    EXPECT_FALSE(page && page->isVisible());
}

// A paste far over the limit is cut, and a line under the editor says so until the text is below the limit again.
TEST_F(InstructionPageTest, ACutIsSaidUnderTheEditorUntilTheTextIsShorterAgain) {
    start();
    InstructionPage* page = open(grammarPrompt);
    EXPECT_FALSE(page->cutNote()->isVisible());
    // The unit is 15 characters, repeated 6,666 times: 99,990 bytes, of which the cut keeps the
    // first 80 units, or 1,200 characters.
    const std::string pasted = repeatedText("Write plainly. ", 100'000 / 15);  // 100 kB
    replace(*page, pasted);
    EXPECT_EQ(text::graphemeCount(page->editor()->text()), 1200U);
    EXPECT_TRUE(page->cutNote()->isVisible());
    // The English sentence is compared literally, grouped number included, and the next line
    // checks that it comes from the plural text for 1,200.
    EXPECT_EQ(page->cutNote()->text(), "The text was cut to 1,200 characters, the most this instruction holds.");
    EXPECT_EQ(page->cutNote()->text(), state->ui().t().plural("s.in.cut", 1200));
    // Typing at the limit is cut too, and still said.
    QTest::keyClicks(page->editor()->field(), "x");
    EXPECT_TRUE(page->cutNote()->isVisible());
    // Leaves 1,199 characters. The note goes once the text is below the limit, and not yet when it
    // is exactly at it.
    QTest::keyClick(page->editor()->field(), Qt::Key_Backspace);
    EXPECT_FALSE(page->cutNote()->isVisible());
}

// Control characters never reach the stored prompt: they go from the editor as they come in, wherever they stand,
// and the line breaks stay.
TEST_F(InstructionPageTest, ControlCharactersAreDroppedFromWhatIsTypedOrPasted) {
    struct Row {
        const char* name;
        std::string pasted;
        std::string kept;
    };
    const std::vector<Row> rows{
        {"a tab and a bell", "Be\tbrief\a.", "Bebrief."},
        {"line breaks stay", "One\nTwo\x1B[0m\nThree", "One\nTwo[0m\nThree"},
        {"a delete and a C1 control", "Mind\x7F the \u0085commas", "Mind the commas"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        start();
        InstructionPage* page = open(grammarPrompt);
        replace(*page, row.pasted);
        EXPECT_EQ(page->editor()->text(), row.kept);
        EXPECT_EQ(config()["grammarSystemPrompt"], row.kept);
    }
}

// Restoring the built-in text can be undone until the text changes again; undoing puts the own text back in the
// editor and in the settings.
TEST_F(InstructionPageTest, ARestoreCanBeUndoneUntilTheTextChangesAgain) {
    // Both turns restore first. One then types, which has to take the undo away, and the other
    // clicks undo and expects the own text back in the editor and the settings.
    for (const bool typeAfter : {false, true}) {
        SCOPED_TRACE(typeAfter ? "typed after the restore" : "undone");
        start({{"grammarSystemPrompt", "Mind the commas."}});
        InstructionPage* page = open(grammarPrompt);
        EXPECT_FALSE(page->undoButton()->isVisible());
        page->restoreButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(page->editor()->text(), builtIn(grammarPrompt));
        EXPECT_EQ(config()["grammarSystemPrompt"], "");
        // Stops the test here if the button is missing, since the second turn clicks it.
        ASSERT_TRUE(page->undoButton()->isVisible());
        EXPECT_EQ(page->undoButton()->accessibleName().toStdString(), "Undo restore");
        if (typeAfter) {
            QTest::keyClicks(page->editor()->field(), "!");
            EXPECT_FALSE(page->undoButton()->isVisible());
            continue;
        }
        page->undoButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(page->editor()->text(), "Mind the commas.");
        EXPECT_EQ(config()["grammarSystemPrompt"], "Mind the commas.");
        EXPECT_FALSE(page->undoButton()->isVisible());
        EXPECT_TRUE(page->restoreButton()->isEnabled());
    }
}

}  // namespace
}  // namespace tolvex::test
