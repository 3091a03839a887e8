#include "SettingsSection/WishesPage.hpp"

#include <QHBoxLayout>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdint>

#include "Kit/A/AContainers.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/TextCardTools.hpp"
#include "SettingsSection/SNote.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/DictationTerms.hpp"
#include "Tray/QuickHUDResult.hpp"

namespace tolvex {

namespace {

constexpr const char* wishesKey = "dictationWishes";
constexpr int wishesSpacing = 16;
constexpr double wishesTextSize = 14;
constexpr double editorLineSpacing = 6;
constexpr int editorHeight = 180;
constexpr int editorInsetY = 11;
constexpr int editorInsetX = 14;
constexpr double editorRadius = 14;
constexpr double counterSize = 12;

}  // namespace

WishesPage::WishesPage(AppState& state, SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), state_(state), draft_(draft) {
    const auto& t = state.t();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wishesSpacing);
    auto* explain = AStrip::text(t("s.wi.explain"));
    column->addWidget(new AStrip(AStrip::Kind::info, "info", explain, this));

    auto* frame = new QWidget(this);
    frame->setFixedHeight(editorHeight);
    kit::bordered(frame, A::surface, editorRadius, A::soft2);
    auto* inset = new QVBoxLayout(frame);
    inset->setContentsMargins(editorInsetX, editorInsetY, editorInsetX, editorInsetY);
    editor_ = uiAnchor(new CardEditor({}, editorLineSpacing, t("s.wishes"), frame), "voice.dictationWishes");
    editor_->setFont(kit::font(wishesTextSize));
    editor_->setStyleSheet("QTextEdit { background: transparent; }");
    inset->addWidget(editor_);
    column->addWidget(frame);

    counter_ = new KitLabel({}, this);
    counter_->setFont(kit::font(counterSize));
    counter_->setColour(A::subtle);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(counter_);
    counterRow->addStretch(1);
    column->addLayout(counterRow);
    column->addWidget(new SNote(t("s.wi.note")));
    column->addStretch(1);

    connect(editor_, &QTextEdit::textChanged, this, &WishesPage::edited);
    connect(&draft, &SettingsDraft::valuesChanged, this, &WishesPage::follow);
    shown_ = draft.string(wishesKey, "") + "\x01";  // differs from any stored text: the first follow shows it
    follow();
}

std::string WishesPage::stored(std::string_view edited) {
    if (text::isBlank(edited)) return {};
    return text::graphemePrefix(edited, DictationWishes::maxLength);
}

// The editor's text with its paragraphs as line feeds; line separators and no-break spaces stay as typed.
std::string WishesPage::editorText() const {
    return editor_->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n').toStdString();
}

void WishesPage::edited() {
    if (showing_) return;
    const std::string typed = editorText();
    std::string text = stored(typed);
    shown_ = text;
    // Past the limit the editor takes back what went over; a blank text stays as typed, stored empty.
    if (!text.empty() && text != typed) {
        const int position = editor_->textCursor().position();
        showing_ = true;
        editor_->showText(QString::fromStdString(text));
        QTextCursor cursor = editor_->textCursor();
        cursor.setPosition(std::min(position, int(editor_->document()->characterCount()) - 1));
        editor_->setTextCursor(cursor);
        showing_ = false;
    }
    draft_.setText(wishesKey, text);
    showCount();
}

void WishesPage::follow() {
    const std::string text = draft_.string(wishesKey, "");
    if (text != shown_) {
        shown_ = text;
        showing_ = true;
        editor_->showText(QString::fromStdString(text));
        showing_ = false;
    }
    showCount();
}

void WishesPage::showCount() {
    const auto count = static_cast<std::int64_t>(text::graphemeCount(draft_.string(wishesKey, "")));
    const auto max = static_cast<std::int64_t>(DictationWishes::maxLength);
    counter_->setText(state_.t()(
        "s.chars", {{"count", QuickHUDResult::grouped(state_, count)}, {"max", QuickHUDResult::grouped(state_, max)}}));
}

}  // namespace tolvex
