/*
 * Drives the prompt editor by writing a config, opening an editor over a new settings draft, and
 * then typing into its field or clicking its restore button. Results are read from the editor's
 * text, from the draft and from the config on disk, which is compared with a snapshot taken before
 * the editor is built. Border and count colours are checked by looking at the pixels of the shown
 * window. The fixture holds the state, the draft and the snapshot, and each call of open replaces
 * all three, so a table of cases can open one editor per row.
 */
#include <QAbstractButton>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/PromptEditor.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/Graphemes.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex::test {
namespace {

using nlohmann::json;
using Kind = EditablePrompt::Kind;

const EditablePrompt grammarKey{Kind::grammar};
const EditablePrompt interpreterKey{Kind::interpreter};
// A kind alone names the grammar and interpreter prompts, but a style prompt must also say which
// style, so this key comes from forStyle.
const EditablePrompt casualKey = EditablePrompt::forStyle(TranslationStyle::casual);

std::string times(const std::string& unit, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += unit;
    return text;
}

// An editor over a draft that waits for Save, as the settings window's does: the file must never change.
class PromptEditorTest : public RowKitFixture {
protected:
    // The config is written before the state is made, so that the state starts from it. The
    // snapshot is read after that, so a write made while the state starts would already be in it;
    // what the later comparisons catch is a write by the editor.
    PromptEditor* open(const json& stored, EditablePrompt key, int rows = 6) {
        writeConfig(stored);
        state = make();
        draft = std::make_unique<SettingsDraft>(state->settings());
        before = config();
        return shown(new PromptEditor(state->ui(), state->shared(), *draft, key, rows), 640);
    }
    // The window goes first because the editor inside it was built over the draft, and the draft
    // goes next because it was built over the state's settings.
    void TearDown() override {
        window.reset();
        draft.reset();
    }
    // With everything selected, the insertion takes the place of the old text, as pasting over a
    // selection does. Events are processed afterwards so that repaints and posted updates are done
    // before the caller looks at the result.
    static void replace(PromptEditor& editor, const std::string& text) {
        editor.field()->selectAll();
        editor.field()->insertPlainText(QString::fromStdString(text));
        QApplication::processEvents();
    }
    std::string builtIn(EditablePrompt key) const { return PromptSettings::builtIn(key, state->shared()); }
    std::optional<json> drafted(const char* key) const { return draft->value(key); }
    // Searches the window's pixels rather than the label's own, so the label's rectangle is first
    // mapped into window coordinates.
    bool countIn(PromptEditor& editor, const DynColor& colour) {
        KitLabel* line = editor.countLine();
        return strongestIn(*window, QRect(line->mapTo(window.get(), QPoint()), line->size()), colour);
    }
    // Builds the expected line from the translation and the interface's own digit grouping, so the
    // comparison does not depend on a language or a thousands separator.
    std::string counted(std::int64_t count, std::int64_t max) const {
        return state->ui().t()("settings.promptLength", {{"count", QuickPanelResult::grouped(state->ui(), count)},
                                                         {"max", QuickPanelResult::grouped(state->ui(), max)}});
    }
    // The colour painted on the middle of the field's top border.
    QColor border(PromptEditor& editor) {
        // The sampled point belongs to the field's parent, which carries the border, at half its
        // width and at y 0.
        QWidget* frame = editor.field()->parentWidget();
        const QImage image = look(*window);
        return image.pixelColor(frame->mapTo(window.get(), QPoint(frame->width() / 2, 0)));
    }

    std::unique_ptr<SettingsDraft> draft;
    json before;
};

// An empty string in the draft does not settle whether the prompt counts as edited: built-in text
// leaves it unedited, while a field cleared by the user stores the same empty string and is
// edited.
TEST_F(PromptEditorTest, OpensOnThePromptInForceAndMarksOnlyARealDifference) {
    struct Row {
        const char* name;
        EditablePrompt key;
        json stored;
        std::string typed;            // "{}" stands for the built-in text; empty: nothing typed
        std::string shown;            // "{}" likewise
        std::optional<json> setting;  // "grammarSystemPrompt", "interpreterSystemPrompt" or "stylePrompts" after
        bool edited;
    };
    // White space around the text matters in one direction only. Built-in text typed inside blanks
    // keeps them in the field but stores an empty string, while the user's own "  Mind the
    // commas.\n\n" is stored with its blanks and line ends intact.
    const std::vector<Row> rows{
        {"no own text", grammarKey, json::object(), "", "{}", json(""), false},
        {"an own text",
         interpreterKey,
         {{"interpreterSystemPrompt", "  Be brief.\n"}},
         "",
         "  Be brief.\n",
         json("  Be brief.\n"),
         true},
        {"the built-in text in white space",
         grammarKey,
         {{"grammarSystemPrompt", "Mine."}},
         "\n \t{}  \n",
         "",
         json(""),
         false},
        {"an own text kept as typed", grammarKey, json::object(), "  Mind the commas.\n\n", "",
         json("  Mind the commas.\n\n"), true},
        {"cleared", grammarKey, {{"grammarSystemPrompt", "Mine."}}, " \n ", "", json(""), true},
        // Nothing is written: the default (an empty dictionary) stays.
        {"a style without an entry", casualKey, json::object(), "", "{}", json::object(), false},
        {"a style's own text",
         casualKey,
         {{"stylePrompts", {{"formal", "Sir."}}}},
         "Hey!",
         "",
         json{{"formal", "Sir."}, {"casual", "Hey!"}},
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PromptEditor* editor = open(row.stored, row.key);
        // Replaces the first "{}" and returns text without one unchanged. It asks the current
        // state for the built-in text, so it may be called only after open has made that state.
        auto fill = [&](std::string text) {
            if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, builtIn(row.key));
            return text;
        };
        // An empty entry must leave the field alone; selecting and inserting nothing would clear
        // it. That is why the "cleared" row types white space instead.
        if (!row.typed.empty()) replace(*editor, fill(row.typed));
        if (!row.shown.empty()) {
            EXPECT_EQ(editor->text(), fill(row.shown));
        }
        if (!row.typed.empty()) {
            EXPECT_EQ(editor->text(), fill(row.typed));
        }
        // A style's text lives inside one dictionary shared by the styles, so the whole dictionary
        // is compared. This also shows that writing "casual" keeps the "formal" entry.
        const char* setting = row.key.kind == Kind::style     ? "stylePrompts"
                              : row.key.kind == Kind::grammar ? "grammarSystemPrompt"
                                                              : "interpreterSystemPrompt";
        EXPECT_EQ(drafted(setting), row.setting);
        EXPECT_EQ(editor->edited(), row.edited);
        EXPECT_EQ(editor->editedRow()->isVisible(), row.edited);
        EXPECT_EQ(config(), before);
    }
}

// The two border colours are compared with each other and not with a named colour, so the check
// holds under whichever skin is current.
TEST_F(PromptEditorTest, TheBorderTurnsToTheAccentWhileTheTextIsTheUsersOwn) {
    PromptEditor* editor = open(json::object(), grammarKey);
    const QColor plain = border(*editor);
    replace(*editor, "Mine.");
    const QColor own = border(*editor);
    EXPECT_NE(plain, own);
    editor->restoreButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(border(*editor), plain);
}

// Restoring a style stores an empty string under its name instead of dropping the entry:
// {"casual": "Hey!", "formal": "Sir."} becomes {"casual": "", "formal": "Sir."}.
TEST_F(PromptEditorTest, RestoringPutsTheBuiltInTextBackAndLetsItApply) {
    struct Row {
        EditablePrompt key;
        json stored;
        const char* setting;
        json after;
    };
    const std::vector<Row> rows{
        {grammarKey, {{"grammarSystemPrompt", "Mine."}}, "grammarSystemPrompt", ""},
        {casualKey,
         {{"stylePrompts", {{"casual", "Hey!"}, {"formal", "Sir."}}}},
         "stylePrompts",
         {{"casual", ""}, {"formal", "Sir."}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        PromptEditor* editor = open(row.stored, row.key);
        // The stored text must count as edited at the start, or the hidden row after the click
        // would prove nothing.
        ASSERT_TRUE(editor->editedRow()->isVisible());
        editor->restoreButton()->click();
        QApplication::processEvents();
        EXPECT_EQ(editor->text(), builtIn(row.key));
        EXPECT_FALSE(editor->editedRow()->isVisible());
        EXPECT_EQ(drafted(row.setting), row.after);
        EXPECT_EQ(config(), before);
    }
}

TEST_F(PromptEditorTest, AnOverlongTextIsCutToTheLimitInUserPerceivedCharacters) {
    struct Row {
        const char* name;
        EditablePrompt key;
        std::string unit;  // two or three characters, each of several code points
        std::int64_t limit;
    };
    // The emoji unit is seven code points but two characters: a family joined by U+200D, and a
    // hand with a skin tone. 2500 copies make 5000 characters, cut to 2500, which is 1250 whole
    // units. The combining unit holds three characters, so 3600 are cut to 1200, or 400 units.
    // Counting code points or bytes would cut far earlier, perhaps inside a character.
    const std::vector<Row> rows{
        {"emoji", interpreterKey, "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44B\U0001F3FD", 2500},
        {"combining marks", grammarKey, "e\u0301a\u0308\u0323\u0439\u0306", 1200},
        {"a style", casualKey, "\U0001F1E9\U0001F1EAo\u0302", 1200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PromptEditor* editor = open(json::object(), row.key, 10);
        const std::string pasted = times(row.unit, std::size_t(row.limit));  // past the limit
        replace(*editor, pasted);
        const std::string kept = text::graphemePrefix(pasted, std::size_t(row.limit));
        EXPECT_TRUE(editor->text() == kept);  // (too long to print)
        // The draft is expected to hold a value here, since the paste has just changed it. For a
        // style that value is the dictionary, and the text is its "casual" entry.
        const json stored = *drafted(row.key.kind == Kind::style     ? "stylePrompts"
                                     : row.key.kind == Kind::grammar ? "grammarSystemPrompt"
                                                                     : "interpreterSystemPrompt");
        EXPECT_TRUE((row.key.kind == Kind::style ? stored["casual"] : stored) == kept);
        EXPECT_EQ(editor->countLine()->text(), counted(row.limit, row.limit));
        EXPECT_TRUE(countIn(*editor, SkinColors::current().warning));
        // One below the limit is shown in the quiet colour.
        replace(*editor, text::graphemePrefix(pasted, std::size_t(row.limit - 1)));
        // For the emoji row this is 2499 of 2500, so the warning colour starts at the limit itself
        // and not just below it.
        EXPECT_EQ(editor->countLine()->text(), counted(row.limit - 1, row.limit));
        EXPECT_TRUE(countIn(*editor, SkinColors::current().subtle));
        EXPECT_EQ(config(), before);
    }
}

}  // namespace
}  // namespace tolvex::test
