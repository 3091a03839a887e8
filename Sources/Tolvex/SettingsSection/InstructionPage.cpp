#include "SettingsSection/InstructionPage.hpp"

#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Settings/SharedData.hpp"
#include "SettingsSection/SEditor.hpp"
#include "State/PromptDraft.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "Tray/QuickPanelResult.hpp"

namespace tolvex {

namespace {

using Kind = EditablePrompt::Kind;

constexpr int editorHeight = 226;
constexpr double counterSize = 12;

}  // namespace

InstructionPage::InstructionPage(const KitContext& kit, const SharedData& shared, SettingsDraft& draft,
                                 EditablePrompt key, std::function<void()> close, QWidget* parent)
    : QWidget(parent), kit_(kit), shared_(shared), draft_(draft), key_(key) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new AStrip(AStrip::Kind::info, "info", explain(kit, key)));
    editor_ = new SEditor(editorHeight, kit.t()("s.instruction"));
    // The dictation prompt has no text of the user's to hold what is typed.
    editor_->field()->setReadOnly(key.kind == Kind::dictation);
    column->addWidget(editor_);
    cutNote_ = uiAnchor(new KitLabel, "instruction.cut");
    cutNote_->setFont(kit::font(counterSize));
    cutNote_->setColour(A::warn);
    cutNote_->setWrapping(true);
    cutNote_->hide();
    column->addWidget(cutNote_);
    column->addWidget(footer(std::move(close)));
    // Shorter than the scroll area, the page keeps its parts at their own heights, at the top.
    column->addStretch(1);
    connect(editor_, &SEditor::changed, this, &InstructionPage::changed);
    refreshFooter();
}

std::string InstructionPage::explain(const KitContext& kit, EditablePrompt key) {
    const auto& t = kit.t();
    switch (key.kind) {
        case Kind::grammar:
        case Kind::dictation:
            return t("s.in.explainGrammar");
        case Kind::interpreter:
            return t("s.in.explainInterp");
        case Kind::style:
            return t("s.in.explainStyle", {{"name", t("style." + std::string(rawValue(key.style)) + ".short")}});
    }
    return {};
}

void InstructionPage::store(const std::string& text) { PromptDraft::store(draft_, key_, text, shared_); }

bool InstructionPage::edited() const { return text::trimmed(editor_->text()) != text::trimmed(builtIn()); }

std::string InstructionPage::builtIn() const { return PromptSettings::builtIn(key_, shared_); }

// The page loads once, when it first comes on screen: the user's own text as the draft holds it, else the built-in
// one.
void InstructionPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    const std::string own = PromptSettings::override(key_, draft_.values(), shared_);
    editor_->setText(own.empty() ? builtIn() : own);
}

void InstructionPage::changed() {
    if (cutting_) return;
    cutting_ = true;
    editor_->dropControls();
    std::string text = editor_->text();
    const std::size_t limit = PromptSettings::maxLength(key_);
    const bool cut = text::graphemeCount(text) > limit;
    if (cut) {
        text = text::graphemePrefix(text, limit);
        editor_->keepFirst(int(QString::fromStdString(text).size()));
    }
    cutting_ = false;
    cutNote_->setText(kit_.t().plural("s.in.cut", std::int64_t(limit)));
    cutNote_->setVisible(cut);
    // Only the restore itself leaves the way back open; any other change is the user's new text.
    if (!restoring_) beforeRestore_.reset();
    store(text);
    refreshFooter();
}

void InstructionPage::restore() {
    beforeRestore_ = editor_->text();
    restoring_ = true;
    editor_->setText(builtIn());
    restoring_ = false;
    refreshFooter();
}

void InstructionPage::undoRestore() {
    if (!beforeRestore_) return;
    const std::string own = std::move(*beforeRestore_);
    beforeRestore_.reset();
    editor_->setText(own);
}

void InstructionPage::refreshFooter() {
    const auto count = text::graphemeCount(editor_->text());
    const auto limit = PromptSettings::maxLength(key_);
    counter_->setText(kit_.t()("s.chars", {{"count", QuickPanelResult::grouped(kit_, std::int64_t(count))},
                                           {"max", QuickPanelResult::grouped(kit_, std::int64_t(limit))}}));
    counter_->setColour(count >= limit ? A::warn : A::subtle);
    restore_->setEnabled(key_.kind != Kind::dictation && edited());
    undo_->setVisible(beforeRestore_.has_value());
}

QWidget* InstructionPage::footer(std::function<void()> close) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    counter_ = new KitLabel;
    counter_->setFont(kit::font(counterSize));
    line->addWidget(counter_);
    line->addStretch(1);
    restore_ = new AButton(kit_.t()("s.restore"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::m});
    connect(restore_, &QAbstractButton::clicked, this, &InstructionPage::restore);
    line->addWidget(restore_);
    undo_ = uiAnchor(new AButton(kit_.t()("s.in.undoRestore"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::m}),
                     "instruction.undoRestore");
    undo_->hide();
    connect(undo_, &QAbstractButton::clicked, this, &InstructionPage::undoRestore);
    line->addWidget(undo_);
    auto* done = new AButton(kit_.t()("s.done"), {AButtonStyle::Kind::primary, AButtonStyle::Size::m});
    connect(done, &QAbstractButton::clicked, this, [close = std::move(close)] { close(); });
    line->addWidget(done);
    return row;
}

}  // namespace tolvex
