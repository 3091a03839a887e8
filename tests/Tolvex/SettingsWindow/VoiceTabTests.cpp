#include <QAbstractButton>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/DictationTextEditor.hpp"
#include "SettingsWindow/ModelMissingCallout.hpp"
#include "SettingsWindow/VoiceTab.hpp"
#include "Text/Graphemes.hpp"
#include "Tolvex/SettingsWindow/TabFixture.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

class VoiceTabTest : public test::TabFixture {
protected:
    std::string counted(std::size_t count, std::size_t max) const {
        return text("settings.promptLength", {{"count", QuickPanelResult::grouped(state->ui(), std::int64_t(count))},
                                              {"max", QuickPanelResult::grouped(state->ui(), std::int64_t(max))}});
    }
    bool countIn(DictationTextEditor& editor, const DynColor& colour) {
        KitLabel* line = editor.countLine();
        return strongestIn(*window, QRect(line->mapTo(window.get(), QPoint()), line->size()), colour);
    }
    static void replace(DictationTextEditor& editor, const std::string& typed) {
        editor.field()->selectAll();
        editor.field()->insertPlainText(QString::fromStdString(typed));
    }
    std::vector<std::string> extras() const {
        return draft->value("dictationExtraLanguages").value_or(json::array()).get<std::vector<std::string>>();
    }
};

std::string timesOver(const std::string& unit, std::size_t count) {
    std::string made;
    for (std::size_t i = 0; i < count; ++i) made += unit;
    return made;
}

TEST_F(VoiceTabTest, TheRowsFollowTheModeTheCleanUpTheSourceAndTheLanguage) {
    struct Row {
        const char* name;
        bool credential;
        bool recogniser;  // the local model and the voice-activity model installed
        SettingsMap stored;
        bool missing, panel, fits, wishes, termsNote, liveWarning, extras;
        const char* caption;
    };
    const SettingsMap cloudModel{{"dictationMode", "proofread"}, {"dictationProvider", "cloud:tolvex"}};
    const auto with = [&](SettingsMap more) {
        SettingsMap all = cloudModel;
        for (auto& [key, value] : more) all[key] = value;
        return all;
    };
    const std::vector<Row> rows{
        {"nothing stored, no model",
         false,
         false,
         {},
         true,
         false,
         false,
         false,
         true,
         false,
         false,
         "voice.modeRawDesc"},
        {"checked, clean-up absent, a model that serves", true, true, cloudModel, false, true, true, true, false, false,
         false, "voice.modeProofreadDesc"},
        {"clean-up stored as false", true, true, with({{"dictationCleanup", false}}), false, true, true, false, true,
         false, false, "voice.modeProofreadDesc"},
        // Only a Boolean is a choice: 0 reads as unset, as the dictation reads it.
        {"clean-up stored as 0", true, true, with({{"dictationCleanup", 0}}), false, true, true, true, false, false,
         false, "voice.modeProofreadDesc"},
        {"clean-up stored as a text", true, true, with({{"dictationCleanup", "no"}}), false, true, true, true, false,
         false, false, "voice.modeProofreadDesc"},
        {"a clean-up model that cannot serve", false, true, with({{"dictationProvider", "local"}}), false, true, false,
         true, true, false, false, "voice.modeProofreadDesc"},
        {"raw mode keeps the clean-up stored", true, true, with({{"dictationMode", "raw"}}), false, false, true, false,
         true, false, false, "voice.modeRawDesc"},
        {"an unknown mode counts as raw", true, true, with({{"dictationMode", "fancy"}}), false, false, true, false,
         true, false, false, "voice.modeRawDesc"},
        {"live preview with the cloud",
         false,
         true,
         {{"dictationLivePreview", true}, {"dictationAsrProvider", "cloud"}},
         false,
         false,
         false,
         false,
         true,
         true,
         false,
         "voice.modeRawDesc"},
        {"live preview on this computer",
         false,
         true,
         {{"dictationLivePreview", true}, {"dictationAsrProvider", "local"}},
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         "voice.modeRawDesc"},
        {"a main language shows the extras",
         false,
         true,
         {{"dictationLanguage", "de"}},
         false,
         false,
         false,
         false,
         true,
         false,
         true,
         "voice.modeRawDesc"},
        {"the cloud without its voice-activity model",
         false,
         false,
         {{"dictationAsrProvider", "cloud"}},
         true,
         false,
         false,
         false,
         true,
         false,
         false,
         "voice.modeRawDesc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        remake();
        credential(row.credential);
        whisper(row.recogniser, row.recogniser);
        for (const auto& [key, value] : row.stored) draft->set(key, value);
        VoiceTab tab(state->ui(), state->models(), state->settings(), *draft, [] {});
        EXPECT_EQ(test::visibleIn(tab, "voice.missing"), row.missing);
        EXPECT_EQ(test::visibleIn(tab, "voice.cleanupPanel"), row.panel);
        EXPECT_EQ(test::usable(tab, "voice.cleanupFits"), row.fits);
        EXPECT_EQ(test::visibleIn(tab, "voice.wishesField"), row.wishes);
        EXPECT_EQ(test::visibleIn(tab, "voice.termsNoCleanup"), row.termsNote);
        EXPECT_EQ(test::visibleIn(tab, "voice.livePreviewCloud"), row.liveWarning);
        EXPECT_EQ(test::visibleIn(tab, "voice.extraLanguages"), row.extras);
        EXPECT_EQ(VoiceTab::cleansUp(state->ui(), state->models(), draft->values()), !row.termsNote);
        bool captioned = false;
        for (auto* label : tab.findChildren<KitLabel*>()) captioned |= label->text() == text(row.caption);
        EXPECT_TRUE(captioned) << row.caption;
        // Opening the tab writes nothing.
        EXPECT_TRUE(draft->changes() == SettingsMap(row.stored.begin(), row.stored.end()));
    }
}

TEST_F(VoiceTabTest, TheMissingModelSaysWhatIsMissingAndTheRowsChangeWithTheDraft) {
    whisper(false, false);
    VoiceTab tab(state->ui(), state->models(), state->settings(), *draft, [] {});
    auto* missing = test::anchored(tab, "voice.missing");
    ASSERT_NE(missing, nullptr);
    const auto says = [&](const std::string& wanted) {
        for (auto* label : missing->findChildren<KitLabel*>())
            if (label->isVisibleTo(&tab) && label->text() == wanted) return true;
        return false;
    };
    EXPECT_TRUE(says(text("voice.whisperMissing")));
    draft->set("dictationAsrProvider", "cloud");
    EXPECT_TRUE(says(text("speech.vadMissing")));
    whisper(false, false, true);
    EXPECT_TRUE(says(text("models.whisperDownloading")));
    whisper(true, true);
    draft->set("dictationAsrProvider", "local");
    EXPECT_FALSE(test::visibleIn(tab, "voice.missing"));
    draft->set("dictationMode", "proofread");
    EXPECT_TRUE(test::visibleIn(tab, "voice.cleanupPanel"));
    draft->set("dictationLanguage", "fr");
    EXPECT_TRUE(test::visibleIn(tab, "voice.extraLanguages"));
}

TEST_F(VoiceTabTest, BothEditorsCutAtTheirLimitInUserPerceivedCharacters) {
    struct Row {
        const char* name;
        SettingsKeys::TextSetting setting;
        std::size_t limit;
        std::string unit;
    };
    const std::vector<Row> rows{
        {"terms of emoji sequences", SettingsKeys::dictationTerms, 1200,
         "\U0001F468\u200D\U0001F469\u200D\U0001F467\U0001F44B\U0001F3FD"},
        {"wishes of combining marks", SettingsKeys::dictationWishes, 500, "e\u0301a\u0308\u0323"},
        {"terms of flags and letters", SettingsKeys::dictationTerms, 1200, "\U0001F1E9\U0001F1EAo\u0302x"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* editor = shown(new DictationTextEditor(state->ui(), *draft, row.setting, row.limit, 4), 640);
        const std::string pasted = timesOver(row.unit, row.limit);  // 50 more than the limit and beyond
        replace(*editor, pasted + timesOver("z", 50));
        const std::string kept = text::graphemePrefix(pasted, row.limit);
        EXPECT_TRUE(editor->field()->toPlainText().toStdString() == kept);  // (too long to print)
        EXPECT_TRUE(draft->value(std::string(row.setting.key)) == json(kept));
        EXPECT_EQ(editor->countLine()->text(), counted(row.limit, row.limit));
        EXPECT_TRUE(countIn(*editor, SkinColors::current().warning));
        // One character less is back in the quiet colour.
        QTextCursor cursor = editor->field()->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        EXPECT_EQ(editor->countLine()->text(), counted(row.limit - 1, row.limit));
        EXPECT_TRUE(countIn(*editor, SkinColors::current().subtle));
        EXPECT_EQ(text::graphemeCount(draft->text(row.setting)), row.limit - 1);
    }
}

TEST_F(VoiceTabTest, ALongerStoredTextShowsWholeUntilTheFirstEdit) {
    const std::string stored = timesOver("ab ", 500);  // 1,500 characters
    draft->set("dictationTerms", stored);
    auto* editor = shown(new DictationTextEditor(state->ui(), *draft, SettingsKeys::dictationTerms, 1200, 4), 640);
    EXPECT_TRUE(editor->field()->toPlainText().toStdString() == stored);
    EXPECT_EQ(editor->countLine()->text(), counted(1500, 1200));
    EXPECT_TRUE(countIn(*editor, SkinColors::current().warning));
    QTextCursor start = editor->field()->textCursor();
    start.movePosition(QTextCursor::Start);
    start.insertText("X");
    EXPECT_TRUE(draft->text(SettingsKeys::dictationTerms) == "X" + text::graphemePrefix(stored, 1199));
}

TEST_F(VoiceTabTest, RichTextArrivesAsItsPlainText) {
    auto* editor = shown(new DictationTextEditor(state->ui(), *draft, SettingsKeys::dictationWishes, 500, 3), 640);
    auto* rich = new QMimeData;
    rich->setHtml("<b>bold</b> and <i>slanted</i>");
    rich->setText("bold and slanted");
    QApplication::clipboard()->setMimeData(rich);
    editor->field()->paste();
    EXPECT_EQ(draft->value("dictationWishes"), json("bold and slanted"));
    EXPECT_FALSE(editor->field()->toHtml().contains("font-weight:700"));
    EXPECT_FALSE(editor->field()->toHtml().contains("italic"));
}

TEST_F(VoiceTabTest, ExtraLanguagesComeNewestFirstAndTheMainLanguageLeavesThem) {
    draft->set("dictationLanguage", "en");
    VoiceTab* tab = shown(new VoiceTab(state->ui(), state->models(), state->settings(), *draft, [] {}), 720);
    // The chips on show: those drawn before a change go a turn later.
    const auto chip = [&](const char* code) -> QAbstractButton* {
        for (auto* each : tab->findChildren<QAbstractButton*>(QString("chip:") + code))
            if (each->isVisibleTo(tab)) return each;
        return nullptr;
    };
    EXPECT_EQ(chip("en"), nullptr);  // the main language is no extra
    ASSERT_NE(chip("de"), nullptr);
    chip("de")->click();
    QApplication::processEvents();
    chip("fr")->click();
    QApplication::processEvents();
    EXPECT_EQ(extras(), (std::vector<std::string>{"fr", "de"}));
    EXPECT_TRUE(chip("fr")->isChecked());
    chip("de")->click();
    QApplication::processEvents();
    EXPECT_EQ(extras(), (std::vector<std::string>{"fr"}));
    // A main language that was an extra one leaves the extras, and the former main language is offered.
    draft->set("dictationExtraLanguages", json::array({"fr", "xx", "de"}));
    auto* language = test::selectOf(*tab, text("voice.language"));
    ASSERT_NE(language, nullptr);
    ASSERT_TRUE(test::pickInPopup(*language, languageTitle("fr")));
    EXPECT_EQ(draft->value("dictationLanguage"), json("fr"));
    EXPECT_EQ(extras(), (std::vector<std::string>{"xx", "de"}));  // an unknown code stays stored
    QApplication::processEvents();
    EXPECT_NE(chip("en"), nullptr);
    EXPECT_EQ(chip("fr"), nullptr);
    EXPECT_EQ(chip("xx"), nullptr);
    // Any language hides the extras and keeps them, stored again.
    ASSERT_TRUE(test::pickInPopup(*language, text("voice.autoLanguage")));
    EXPECT_FALSE(test::visibleIn(*tab, "voice.extraLanguages"));
    EXPECT_EQ(extras(), (std::vector<std::string>{"xx", "de"}));
}

}  // namespace
}  // namespace tolvex

namespace tolvex {
namespace {

TEST_F(VoiceTabTest, TheHintLineNamesTheHotkeyAndWhereItIsChanged) {
    for (const std::string hotkey : {"", "Alt+Space"}) {
        SCOPED_TRACE(hotkey);
        draft->set("dictationHotkey", hotkey);
        VoiceTab tab(state->ui(), state->models(), state->settings(), *draft, [] {});
        const std::string wanted = text("voice.howTo", {{"hotkey", hotkey}}) + " " +
                                   text("hk.changeIn", {{"section", text("settings.tab.hotkeys")}});
        bool found = false;
        for (auto* label : tab.findChildren<KitLabel*>()) found |= label->text() == wanted;
        EXPECT_TRUE(found) << wanted;
    }
}

TEST_F(VoiceTabTest, TheMissingModelWarningStacksItsButtonInANarrowWindow) {
    for (const int width : {900, 260}) {
        SCOPED_TRACE(width);
        int opened = 0;
        auto* callout =
            shown(new ModelMissingCallout(state->ui(), text("voice.whisperMissing"), [&] { ++opened; }), width);
        const QRect label(callout->label()->mapTo(callout, QPoint()), callout->label()->size());
        const QRect button(callout->button()->mapTo(callout, QPoint()), callout->button()->size());
        if (width == 900)
            EXPECT_GT(button.left(), label.right());
        else
            EXPECT_GE(button.top(), label.bottom());
        callout->button()->click();
        EXPECT_EQ(opened, 1);
    }
}

}  // namespace
}  // namespace tolvex
