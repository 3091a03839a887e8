#include "SettingsWindow/PromptEditor.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "Kit/Base/KitContext.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Settings/SharedData.hpp"
#include "SettingsWindow/EditorText.hpp"
#include "SettingsWindow/InsetRadius.hpp"
#include "State/PromptDraft.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr double fieldPoints = 12;
constexpr double lineGap = 2;
constexpr int promptRowHeight = 17;
constexpr int fieldChrome = 12;
constexpr int framePadding = 6;

// The sunken box behind the field: its border turns to the accent while the text is the user's own.
class PromptFrame : public QWidget {
public:
    explicit PromptFrame(std::function<bool()> edited) : edited_(std::move(edited)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& colours = SkinColors::current();
        const double radius = insetRadius(Skins::current());
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, box, radius, kit::resolve(colours.sunken, this));
        const DynColor border = edited_() ? colours.accent.opacity(0.6) : colours.line;
        kit::strokeRounded(painter, box, radius, kit::resolve(border, this), 1);
    }

private:
    std::function<bool()> edited_;
};

}  // namespace

PromptEditor::PromptEditor(const KitContext& ui, const SharedData& shared, SettingsDraft& draft, EditablePrompt key,
                           int rows, QWidget* parent)
    : QWidget(parent), ui_(ui), shared_(shared), draft_(draft), key_(key) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    frame_ = new PromptFrame([this] { return edited(); });
    auto* inFrame = new QVBoxLayout(frame_);
    inFrame->setContentsMargins(framePadding, framePadding, framePadding, framePadding);
    field_ = new QTextEdit;
    field_->setAcceptRichText(false);
    field_->setFont(kit::font(fieldPoints, kit::FontWeight::regular, kit::FontDesign::monospaced));
    field_->setFrameShape(QFrame::NoFrame);
    field_->viewport()->setAutoFillBackground(false);
    field_->setStyleSheet("QTextEdit { background: transparent; }");
    field_->setFixedHeight(rows * promptRowHeight + fieldChrome);
    inFrame->addWidget(field_);
    column->addWidget(frame_);

    count_ = new KitLabel;
    count_->setFont(kit::font(11));
    column->addWidget(count_);
    column->addWidget(restoreRow());

    connect(field_, &QTextEdit::textChanged, this, &PromptEditor::changed);
    refresh();
}

QWidget* PromptEditor::restoreRow() {
    editedRow_ = new QWidget;
    auto* line = new QHBoxLayout(editedRow_);
    line->setContentsMargins(0, 0, 0, 0);
    auto* mark = new KitLabel(ui_.t()("settings.promptEdited"));
    mark->setFont(kit::font(12));
    mark->setColour(SkinColors::current().accent);
    line->addWidget(mark);
    line->addStretch(1);
    restore_ = new DSButton({DSVariant::ghost, DSSize::sm, false}, ui_.t()("settings.promptRestore"),
                            "arrow.counterclockwise");
    connect(restore_, &QAbstractButton::clicked, this,
            [this] { field_->setPlainText(QString::fromStdString(builtIn())); });
    line->addWidget(restore_);
    return editedRow_;
}

std::string PromptEditor::text() const { return field_->toPlainText().toStdString(); }

std::string PromptEditor::builtIn() const { return PromptSettings::builtIn(key_, shared_); }

bool PromptEditor::edited() const { return text::trimmed(text()) != text::trimmed(builtIn()); }

void PromptEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (loaded_) return;
    loaded_ = true;
    const std::string own = PromptSettings::override(key_, draft_.values(), shared_);
    field_->setPlainText(QString::fromStdString(own.empty() ? builtIn() : own));
}

void PromptEditor::changed() {
    // Removing the tail is a change of its own, which stores the cut text.
    if (EditorText::cut(*field_, PromptSettings::maxLength(key_))) return;
    EditorText::spaceLines(*field_, lineGap);
    PromptDraft::store(draft_, key_, text(), shared_);
    refresh();
}

void PromptEditor::refresh() {
    EditorText::showCount(*count_, ui_, text::graphemeCount(text()), PromptSettings::maxLength(key_));
    editedRow_->setVisible(edited());
    frame_->update();
}

}  // namespace tolvex
