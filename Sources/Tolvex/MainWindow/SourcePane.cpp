/*
 * Shows the source side of the translate page and keeps it in step with the desk, which holds the
 * text. Typing runs from the editor through edited() to the desk's setSource, and the desk's
 * changed signal comes back to follow(), which renews the editor, placeholder, tools, count and
 * translate button. Paste and clear change the desk rather than the editor, so they reach the
 * screen by the same way back. The placeholder and corner tools lie outside the layout and are
 * placed by hand on each resize.
 */
#include "MainWindow/SourcePane.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/JobStopButton.hpp"
#include "PageKit/TextCardTools.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr double cardRadius = 18;
constexpr double editorLineSpacing = 6;
constexpr int toolsRoom = 46;  // above the editor's first line, where the tools sit

}  // namespace

SourcePane::SourcePane(const InterfaceState& ui, const SettingsState& settings, TranslateDesk& desk,
                       DictationWatch* dictation, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      desk_(desk),
      editor_(
          uiAnchor(new CardEditor(QMargins(15, toolsRoom, 15, 4), editorLineSpacing, ui.t()("ws.typeOrPaste"), this),
                   "main.source")),
      placeholder_(new KitLabel(ui.t()("ws.typeOrPaste"), this)),
      tools_(new CardTools(
          ui, [this] { paste(); }, [this] { desk_.clear(); }, this)),
      counts_(uiAnchor(new KitLabel({}, this), "main.counts")),
      stop_(new JobStopButton(ui, desk.session(), AButtonStyle::Size::m, this)),
      translate_(new TranslateButton(ui, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The text goes in before textChanged is connected below, so filling the editor at the start
    // is not reported as an edit.
    editor_->showText(QString::fromStdString(desk.source()));
    column->addWidget(editor_, 1);

    placeholder_->setFont(kit::font(16));
    placeholder_->setColour(A::subtle);
    // The label lies over the editor's first line, so a click on it has to pass through to put the
    // caret in the editor.
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(20, 6, 20, 20);
    toolbar->setSpacing(8);
    // Without a dictation watch mic_ stays null, and micButton() returns that null to its callers.
    if (dictation) {
        mic_ = new MicButton(ui, settings, *dictation, this);
        toolbar->addWidget(mic_);
    }
    counts_->setFont(kit::font(12));
    counts_->setColour(A::subtle);
    toolbar->addWidget(counts_);
    toolbar->addStretch(1);
    toolbar->addSpacing(8);
    toolbar->addWidget(stop_);
    toolbar->addWidget(translate_);
    column->addLayout(toolbar);

    // In the order the card shows them: the editor, its corner tools, then the toolbar from the leading side.
    QWidget::setTabOrder(editor_, tools_->pasteButton());
    QWidget::setTabOrder(tools_->pasteButton(), tools_->clearButton());
    QWidget* last = tools_->clearButton();
    // The exchange passes the old `last` (the clear button) as the first stop and leaves the
    // microphone in `last`. The chain is then clear, microphone, Stop; without a microphone it is
    // clear, Stop.
    if (mic_) QWidget::setTabOrder(std::exchange(last, mic_), mic_);
    QWidget::setTabOrder(last, stop_);
    QWidget::setTabOrder(stop_, translate_);

    connect(editor_, &QTextEdit::textChanged, this, &SourcePane::edited);
    connect(translate_, &QAbstractButton::clicked, this, [this] { desk_.translate(); });
    connect(&desk, &TranslateDesk::changed, this, &SourcePane::follow);
    // Nothing has been signalled yet, so the count, placeholder and buttons get their first state
    // from this call.
    follow();
}

// An edit that only echoes what follow() has just shown ends in setSource, which ignores a text
// equal to the one it holds; that keeps the editor and the desk from calling each other without
// end.
void SourcePane::edited() { desk_.setSource(editor_->toPlainText().toStdString()); }

void SourcePane::follow() {
    const QString source = QString::fromStdString(desk_.source());
    // Paste, clear, dictation or a history entry.
    editor_->showText(source);
    placeholder_->setVisible(source.isEmpty());
    // Clear goes by an empty text and translate by a blank one: a source of three spaces can be
    // cleared but not translated.
    tools_->setClearShown(!source.isEmpty());
    counts_->setText(wordCount(ui_.t(), desk_.source()));
    const bool running = desk_.session().isRunning();
    translate_->setRunning(running);
    translate_->setEnabled(!running && !text::isBlank(desk_.source()));
}

void SourcePane::paste() {
    // The whole source becomes the clipboard's text; nothing when it holds none or hides it.
    if (const auto text = TextSystem::clipboardText()) desk_.setSource(*text);
}

void SourcePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The 15 and toolsRoom repeat the left and top margins given to the editor in the constructor;
    // change them together or the hint no longer sits where typing begins. A pane 500 wide gives a
    // label 470 wide, and the max keeps the width from going negative below 30.
    const QSize size = placeholder_->sizeHint();
    // Where the editor's first line starts: its text has no inset of its own here.
    placeholder_->setGeometry(15, toolsRoom, std::max(0, width() - 30), size.height());
    const QSize tools = tools_->sizeHint();
    // Measured back from the right edge: in a pane 500 wide, tools 60 wide start at 428 and end 12
    // short of the edge.
    tools_->setGeometry(width() - 12 - tools.width(), 12, tools.width(), tools.height());
    tools_->raise();
}

void SourcePane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(rect()), cardRadius, kit::resolve(A::surface, this));
}

}  // namespace tolvex
