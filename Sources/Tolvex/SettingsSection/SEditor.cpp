/*
 * Puts a plain-text QTextEdit on a painted card and turns its edits into one signal. Typed, pasted
 * and set text reaches changed() through the field's textChanged. spaceLines merges a paragraph
 * format into the document, which Qt also reports as a text change, so spacing_ mutes the signal
 * meanwhile.
 */
#include "SettingsSection/SEditor.hpp"

#include <QPainter>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

constexpr double textSize = 14;
constexpr double lineSpacing = 6;
constexpr double editorRadius = 14;
constexpr int sideMargin = 11;
constexpr int endMargin = 14;

}  // namespace

SEditor::SEditor(int height, const std::string& accessibility, QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    kit::followTheme(this);
    auto* inside = new QVBoxLayout(this);
    inside->setContentsMargins(sideMargin, endMargin, sideMargin, endMargin);
    field_ = new QTextEdit(this);
    field_->setAcceptRichText(false);
    field_->setFrameShape(QFrame::NoFrame);
    field_->setFont(kit::font(textSize));
    field_->setAccessibleName(QString::fromStdString(accessibility));
    field_->setStyleSheet("QTextEdit { background: transparent; }");
    field_->viewport()->setAutoFillBackground(false);
    field_->document()->setDocumentMargin(0);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::followTokenPalette(field_);
    inside->addWidget(field_);
    spaceLines();
    connect(field_, &QTextEdit::textChanged, this, [this] {
        if (!spacing_) Q_EMIT changed();
    });
}

std::string SEditor::text() const {
    // The raw text keeps what the plain one would change (no-break spaces, line separators); only the paragraph
    // breaks are read as the line breaks they were typed as.
    QString raw = field_->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw.toStdString();
}

void SEditor::setText(const std::string& text) {
    field_->setPlainText(QString::fromStdString(text));
    // setPlainText rebuilds the document's paragraphs, so the line distance has to be merged in
    // again.
    spaceLines();
    field_->moveCursor(QTextCursor::End);
}

// A paragraph break counts as one unit, like the "\n" text() gives for it: 4 keeps "ab\nc" of
// "ab\ncd". `units` must not pass the end of the text, as setPosition refuses such a position and
// the cursor would stay at 0, selecting everything.
void SEditor::keepFirst(int units) {
    QTextCursor tail(field_->document());
    tail.setPosition(units);
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
}

bool SEditor::dropControls() {
    // Line breaks are blocks of the document, never characters of it: every control character found is one to go.
    static const QRegularExpression controls(QStringLiteral("[\\x{0}-\\x{1F}\\x{7F}-\\x{9F}]"));
    QTextDocument* document = field_->document();
    QTextCursor found = document->find(controls);
    if (found.isNull()) return false;
    // The edit block of this second cursor joins the removals into one undo step.
    QTextCursor edit(document);
    edit.beginEditBlock();
    while (!found.isNull()) {
        found.removeSelectedText();
        // The removal leaves `found` collapsed where the character stood, so the search goes on
        // from there and also meets a control character that directly followed.
        found = document->find(controls, found);
    }
    edit.endEditBlock();
    return true;
}

void SEditor::spaceLines() {
    spacing_ = true;
    QTextBlockFormat spaced;
    spaced.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(field_->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spaced);
    spacing_ = false;
}

void SEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The field and its viewport are transparent, so this fill is the background behind the text;
    // the outline goes on after it or it would be covered.
    kit::fillRounded(painter, QRectF(rect()), editorRadius, kit::resolve(A::surface, this));
    kit::strokeRounded(painter, QRectF(rect()), editorRadius, kit::resolve(A::soft2, this), 1);
}

}  // namespace tolvex
