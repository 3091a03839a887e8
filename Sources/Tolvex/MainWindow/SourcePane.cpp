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
#include "MainWindow/TextCardTools.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "OtherApps/TextSystem.hpp"
#include "State/AppState.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

constexpr double cardRadius = 18;
constexpr double editorLineSpacing = 6;
constexpr int toolsRoom = 46;  // above the editor's first line, where the tools sit

// The editor's 6 points between lines, on every paragraph it holds.
void spaceLines(QTextEdit& editor) {
    QTextBlockFormat format;
    format.setLineHeight(editorLineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(editor.document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
}

// The editor, its text inset from the card's edges with room for the tools above it.
class SourceTextEdit : public QTextEdit {
public:
    explicit SourceTextEdit(QWidget* parent) : QTextEdit(parent) { setViewportMargins(15, toolsRoom, 15, 4); }
};

}  // namespace

SourcePane::SourcePane(AppState& state, TranslateDesk& desk, DictationWatch* dictation, QWidget* parent)
    : QWidget(parent),
      state_(state),
      desk_(desk),
      editor_(uiAnchor(new SourceTextEdit(this), "main.source")),
      placeholder_(new KitLabel(state.t()("ws.typeOrPaste"), this)),
      tools_(new CardTools(
          state, [this] { paste(); }, [this] { desk_.clear(); }, this)),
      counts_(uiAnchor(new KitLabel({}, this), "main.counts")),
      translate_(new TranslateButton(state, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    editor_->setAcceptRichText(false);
    // Tab leaves the editor for the card's tools, so the keyboard alone reaches every control.
    editor_->setTabChangesFocus(true);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setFont(kit::font(16));
    editor_->document()->setDocumentMargin(0);
    editor_->setAccessibleName(QString::fromStdString(state.t()("ws.typeOrPaste")));
    kit::followTokenPalette(editor_);
    editor_->setPlainText(QString::fromStdString(desk.source()));
    spaceLines(*editor_);
    column->addWidget(editor_, 1);

    placeholder_->setFont(kit::font(16));
    placeholder_->setColour(A::subtle);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(20, 6, 20, 20);
    toolbar->setSpacing(8);
    if (dictation) {
        mic_ = new MicButton(state, *dictation, this);
        toolbar->addWidget(mic_);
    }
    counts_->setFont(kit::font(12));
    counts_->setColour(A::subtle);
    toolbar->addWidget(counts_);
    toolbar->addStretch(1);
    toolbar->addSpacing(8);
    toolbar->addWidget(translate_);
    column->addLayout(toolbar);

    // In the order the card shows them: the editor, its corner tools, then the toolbar from the leading side.
    QWidget::setTabOrder(editor_, tools_->pasteButton());
    QWidget::setTabOrder(tools_->pasteButton(), tools_->clearButton());
    QWidget* last = tools_->clearButton();
    if (mic_) QWidget::setTabOrder(std::exchange(last, mic_), mic_);
    QWidget::setTabOrder(last, translate_);

    connect(editor_, &QTextEdit::textChanged, this, &SourcePane::edited);
    connect(translate_, &QAbstractButton::clicked, this, [this] { desk_.translate(); });
    connect(&desk, &TranslateDesk::changed, this, &SourcePane::follow);
    follow();
}

void SourcePane::edited() { desk_.setSource(editor_->toPlainText().toStdString()); }

void SourcePane::follow() {
    const QString source = QString::fromStdString(desk_.source());
    // Only a change from elsewhere (paste, clear, dictation, a history entry) is written into the editor, so typing
    // keeps its caret and undo steps.
    if (editor_->toPlainText() != source) {
        editor_->setPlainText(source);
        spaceLines(*editor_);
    }
    placeholder_->setVisible(source.isEmpty());
    tools_->setClearShown(!source.isEmpty());
    counts_->setText(wordCount(state_.t(), desk_.source()));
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
    const QSize size = placeholder_->sizeHint();
    // Where the editor's first line starts: its text has no inset of its own here.
    placeholder_->setGeometry(15, toolsRoom, std::max(0, width() - 30), size.height());
    const QSize tools = tools_->sizeHint();
    tools_->setGeometry(width() - 12 - tools.width(), 12, tools.width(), tools.height());
    tools_->raise();
}

void SourcePane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(rect()), cardRadius, kit::resolve(A::surface, this));
}

}  // namespace tolvex
