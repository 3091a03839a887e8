/*
 * Edits one stored text in both directions: edited() writes what is typed to the draft, and
 * follow() brings changes of the draft back into the editor. shown_ lets follow() tell the page's
 * own writes from foreign ones, and showing_ keeps the page's changes to the editor from being
 * taken for typing. The counter reads the draft, not the editor.
 */
#include "SettingsSection/WishesPage.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdint>

#include "Kit/A/AContainers.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Recognition/DictationTerms.hpp"
#include "SettingsSection/SEditor.hpp"
#include "SettingsSection/SNote.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex {

namespace {

constexpr const char* wishesKey = "dictationWishes";
constexpr int wishesSpacing = 16;
constexpr int editorHeight = 180;
constexpr double counterSize = 12;

}  // namespace

WishesPage::WishesPage(const KitContext& ui, SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), draft_(draft) {
    const auto& t = ui.t();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wishesSpacing);
    auto* explain = AStrip::text(t("s.wi.explain"));
    column->addWidget(new AStrip(AStrip::Kind::info, "info", explain, this));

    editor_ = new SEditor(editorHeight, t("s.wishes"), this);
    uiAnchor(editor_->field(), "voice.dictationWishes");
    column->addWidget(editor_);

    counter_ = new KitLabel({}, this);
    counter_->setFont(kit::font(counterSize));
    counter_->setColour(A::subtle);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(counter_);
    counterRow->addStretch(1);
    column->addLayout(counterRow);
    column->addWidget(new SNote(t("s.wi.note")));
    column->addStretch(1);

    connect(editor_, &SEditor::changed, this, &WishesPage::edited);
    connect(&draft, &SettingsDraft::valuesChanged, this, &WishesPage::follow);
    shown_ =
        draft.text(SettingsKeys::dictationWishes) + "\x01";  // differs from any stored text: the first follow shows it
    follow();
}

// The limit counts graphemes, so the cut never splits a character made of several code points.
std::string WishesPage::stored(std::string_view edited) {
    if (text::isBlank(edited)) return {};
    return text::graphemePrefix(edited, DictationWishes::maxLength);
}

QTextEdit* WishesPage::editor() const { return editor_->field(); }

void WishesPage::edited() {
    if (showing_) return;
    const std::string typed = editor_->text();
    std::string text = stored(typed);
    // Recorded before the draft is written: follow() then finds nothing new and leaves the editor
    // alone. Typed spaces, stored as the empty text, would otherwise be wiped out.
    shown_ = text;
    // Past the limit the editor takes back what went over; a blank text stays as typed, stored empty.
    if (!text.empty() && text != typed) {
        showing_ = true;
        // The editor counts UTF-16 units, neither bytes nor graphemes: a simple emoji is four
        // bytes in the string but two units here.
        editor_->keepFirst(static_cast<int>(QString::fromStdString(text).size()));
        showing_ = false;
    }
    draft_.setText(wishesKey, text);
    showCount();
}

void WishesPage::follow() {
    const std::string text = draft_.text(SettingsKeys::dictationWishes);
    // Setting the same text again is avoided because it would disturb the user's editing.
    if (text != shown_) {
        shown_ = text;
        showing_ = true;
        editor_->setText(text);
        showing_ = false;
    }
    showCount();
}

void WishesPage::showCount() {
    // For a field of spaces this counts 0, as the stored text is empty.
    const auto count = static_cast<std::int64_t>(text::graphemeCount(draft_.text(SettingsKeys::dictationWishes)));
    const auto max = static_cast<std::int64_t>(DictationWishes::maxLength);
    counter_->setText(ui_.t()(
        "s.chars", {{"count", QuickPanelResult::grouped(ui_, count)}, {"max", QuickPanelResult::grouped(ui_, max)}}));
}

}  // namespace tolvex
