/*
 * Keeps a list of terms as one joined text in the draft and shows it as a field, a line about the
 * remaining room and a row per term. Every operation parses the draft's text anew, changes the
 * list and stores it whole. The draft's change signal then rebuilds the rows one event-loop turn
 * later. The room line also counts the term still being typed, so it is refreshed on each change
 * of the field as well.
 */
#include "SettingsSection/WordsPage.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Recognition/DictationTerms.hpp"
#include "SettingsSection/SNote.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex {

namespace {

constexpr const char* termsKey = "dictationTerms";
constexpr const char* separator = ", ";
constexpr int wordsSpacing = 16;
constexpr int termsCardInset = 12;
constexpr int termsCardSpacing = 10;
constexpr double termsCardRadius = 14;
constexpr int fieldInset = 12;
constexpr int fieldHeight = 36;
constexpr double fieldRadius = 10;
constexpr double termTextSize = 14;
constexpr int rowLeading = 16;
constexpr int rowTrailing = 12;
constexpr int rowHeight = 46;
constexpr double removeIconSize = 14;
constexpr double roomTextSize = 12;

}  // namespace

WordsPage::WordsPage(const KitContext& ui, SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), draft_(draft) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(wordsSpacing);
    // Creates field_, which room() reads, so it has to come before the first showRoom().
    column->addWidget(entryCard());
    room_ = uiAnchor(new KitLabel, "words.room");
    room_->setFont(kit::font(roomTextSize));
    room_->setWrapping(true);
    column->addWidget(room_);
    listHolder_ = new QVBoxLayout;
    listHolder_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(listHolder_);
    column->addWidget(new SNote(ui.t()("s.wo.note")));
    column->addStretch(1);
    // A turn later: the remove button whose click changed the list is still running.
    connect(&draft, &SettingsDraft::valuesChanged, this, &WordsPage::scheduleList);
    showList();
    showRoom();
}

std::vector<std::string> WordsPage::terms() const {
    return DictationTerms::list(draft_.text(SettingsKeys::dictationTerms));
}

void WordsPage::store(const std::vector<std::string>& terms) {
    draft_.setText(termsKey, text::joined(terms, separator));
}

// The list as it would be if the field were added now. A blank field adds nothing, nor does a term
// already there; the comparison is exact, so "Word" and "word" are two terms.
std::vector<std::string> WordsPage::withTyped() const {
    auto list = terms();
    std::string term = text::trimmed(field_->text().toStdString());
    if (!term.empty() && std::ranges::find(list, term) == list.end()) list.push_back(std::move(term));
    return list;
}

// Separators count too: "ab" and "cd" with "efg" in the field make "ab, cd, efg", which uses 11.
// The signed types let the result go below zero when the text is too long; an unsigned difference
// would wrap around.
std::int64_t WordsPage::room() const {
    return std::int64_t(DictationTerms::maxLength) -
           std::int64_t(text::graphemeCount(text::joined(withTyped(), separator)));
}

void WordsPage::add() {
    if (text::trimmed(field_->text().toStdString()).empty()) return;
    const auto list = withTyped();
    // The field is not blank here, so an unchanged size means the term is already in the list: the
    // field is emptied and nothing is stored.
    if (list.size() == terms().size()) {
        field_->clear();
        return;
    }
    // The room line already says why; the field keeps the term so that it can be shortened.
    if (room() < 0) return;
    // Stored before the field is cleared, because clearing refreshes the room line, which should
    // already count the new term.
    store(list);
    field_->clear();
}

// What the field holds is what a term is made of: a character the list would drop goes at once, where the user sees
// it go, instead of waiting in the stored text.
void WordsPage::keepTyped() {
    const QString shown = field_->text();
    const std::string kept = DictationTerms::typed(shown.toStdString());
    if (kept != shown.toStdString()) {
        // setText moves the cursor to the end, so its place is worked out from the cleaned text
        // before it. If the third character of four is dropped with the cursor right after it, two
        // remain before it and the cursor goes to 2.
        const auto before = DictationTerms::typed(shown.left(field_->cursorPosition()).toStdString());
        // This fires textChanged and so enters keepTyped again; the inner call rewrites nothing
        // once the text is already clean.
        field_->setText(QString::fromStdString(kept));
        field_->setCursorPosition(int(QString::fromStdString(before).size()));
    }
    showRoom();
}

void WordsPage::showRoom() {
    const auto& t = ui_.t();
    const std::int64_t left = room();
    const TextParams limit{{"max", QuickPanelResult::grouped(ui_, std::int64_t(DictationTerms::maxLength))}};
    const bool cut = DictationTerms::cuts(field_->text().toStdString());
    // Too long a list wins over too long a term, since it is what stops add(). The amount is
    // negated for the message: a room of -3 reads as 3 over.
    if (left < 0)
        room_->setText(t.plural("s.wo.over", -left, limit));
    else if (cut)
        room_->setText(t.plural("s.wo.termCut", std::int64_t(DictationTerms::maxTermLength)));
    else
        room_->setText(t.plural("s.wo.room", left, limit));
    room_->setColour(left < 0 || cut ? A::warn : A::subtle);
}

void WordsPage::remove(const std::string& term) {
    auto list = terms();
    // Removes every entry equal to the term, not just the first.
    std::erase(list, term);
    store(list);
}

QWidget* WordsPage::entryCard() {
    const auto& t = ui_.t();
    auto* card = new QWidget(this);
    kit::bordered(card, A::surface, termsCardRadius, A::surface);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(termsCardInset, termsCardInset, termsCardInset, termsCardInset);
    row->setSpacing(termsCardSpacing);

    field_ = new QLineEdit(card);
    field_->setFrame(false);
    field_->setFont(kit::font(termTextSize));
    field_->setPlaceholderText(QString::fromStdString(t("s.wo.add")));
    field_->setAccessibleName(QString::fromStdString(t("s.wo.add")));
    field_->setTextMargins(fieldInset, 0, fieldInset, 0);
    field_->setFixedHeight(fieldHeight);
    field_->setStyleSheet("QLineEdit { background: transparent; }");
    kit::followTokenPalette(field_);
    kit::bordered(field_, A::soft, fieldRadius, A::soft);
    // Return and the button share add(), so both follow the same checks.
    connect(field_, &QLineEdit::returnPressed, this, &WordsPage::add);
    connect(field_, &QLineEdit::textChanged, this, &WordsPage::keepTyped);
    row->addWidget(field_, 1, Qt::AlignVCenter);

    addButton_ = new AButton(t("s.wo.addButton"), {AButtonStyle::Kind::primary, AButtonStyle::Size::m}, card);
    connect(addButton_, &QAbstractButton::clicked, this, &WordsPage::add);
    row->addWidget(addButton_, 0, Qt::AlignVCenter);
    return card;
}

void WordsPage::scheduleList() {
    // Several changes within one turn lead to a single refresh, which reads the draft as it is by
    // then.
    if (pending_) return;
    pending_ = true;
    // With the page as context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        showList();
        showRoom();
    });
}

void WordsPage::showList() {
    const auto list = terms();
    // Equal terms are not enough to stop: the group must also exist exactly when there are terms.
    // On the first run with an empty list both are empty and nothing is built.
    if (list == shown_ && (list_ != nullptr) == !list.empty()) return;
    shown_ = list;
    if (list_) {
        listHolder_->removeWidget(list_);
        // The old group lives until the event loop deletes it, so it is hidden at once to keep it
        // from showing beside the new one.
        list_->hide();
        list_->deleteLater();
        list_ = nullptr;
    }
    // Without terms no group is made, so no empty frame is shown.
    if (list.empty()) return;
    auto* group = new AGroup(this);
    for (const auto& term : list) {
        auto* line = new QWidget;
        line->setMinimumHeight(rowHeight);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(rowLeading, 0, rowTrailing, 0);
        auto* text = new KitLabel(term, line);
        text->setFont(kit::font(termTextSize));
        row->addWidget(text, 1, Qt::AlignVCenter);
        auto* remove = new AIconButton("close", removeIconSize, {.size = 30, .ghost = true}, line);
        remove->setAccessibleName(QString::fromStdString(ui_.t()("s.wo.remove", {{"word", term}})));
        remove->setToolTip(remove->accessibleName());
        // The term is copied because the list ends with this call. this-> is needed, as the local
        // button named remove hides the method.
        connect(remove, &QAbstractButton::clicked, this, [this, term] { this->remove(term); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        group->addRow(line);
    }
    list_ = group;
    listHolder_->addWidget(group);
}

}  // namespace tolvex
