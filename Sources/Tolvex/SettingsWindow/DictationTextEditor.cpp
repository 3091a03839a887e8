#include "SettingsWindow/DictationTextEditor.hpp"

#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/EditorText.hpp"
#include "SettingsWindow/InsetRadius.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

constexpr double dictationFieldPoints = 13;
constexpr double dictationLineGap = 2;
constexpr int dictationRowHeight = 18;
constexpr int dictationFieldChrome = 12;
constexpr int dictationFramePadding = 6;

}  // namespace

DictationTextEditor::DictationTextEditor(const KitContext& ui, SettingsDraft& draft,
                                         const SettingsKeys::TextSetting& setting, std::size_t limit, int rows,
                                         QWidget* parent)
    : QWidget(parent), ui_(ui), draft_(draft), setting_(setting), key_(setting.key), limit_(limit) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* frame = new QWidget;
    const auto& colours = SkinColors::current();
    kit::bordered(frame, colours.sunken, insetRadius(Skins::current()), colours.line);
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(dictationFramePadding, dictationFramePadding, dictationFramePadding,
                                dictationFramePadding);
    field_ = uiAnchor(new QTextEdit, "voice." + key_);
    field_->setAcceptRichText(false);
    field_->setFont(kit::font(dictationFieldPoints));
    field_->setFrameShape(QFrame::NoFrame);
    field_->viewport()->setAutoFillBackground(false);
    field_->setStyleSheet("QTextEdit { background: transparent; }");
    field_->setFixedHeight(rows * dictationRowHeight + dictationFieldChrome);
    field_->setPlainText(QString::fromStdString(draft_.text(setting_)));
    EditorText::spaceLines(*field_, dictationLineGap);
    inFrame->addWidget(field_);
    column->addWidget(frame);

    count_ = new KitLabel;
    count_->setFont(kit::font(11));
    column->addWidget(count_);

    connect(field_, &QTextEdit::textChanged, this, &DictationTextEditor::changed);
    refresh();
}

void DictationTextEditor::changed() {
    // Removing the tail is a change of its own, which stores the cut text.
    if (EditorText::cut(*field_, limit_)) return;
    EditorText::spaceLines(*field_, dictationLineGap);
    draft_.setText(key_, field_->toPlainText().toStdString());
    refresh();
}

void DictationTextEditor::refresh() {
    EditorText::showCount(*count_, ui_, text::graphemeCount(field_->toPlainText().toStdString()), limit_);
}

}  // namespace tolvex
