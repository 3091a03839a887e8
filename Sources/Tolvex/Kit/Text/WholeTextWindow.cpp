/*
 * Shows a whole text in a window of its own, read-only, with a button that copies it. The
 * constructor puts in the first piece, and fillSome() then schedules itself for one piece after
 * another, so a long text does not hold up the event loop. filledTo_ (a byte offset into the text)
 * and paragraph_ (the units already in the last paragraph) carry the state from one piece to the
 * next.
 */
#include "Kit/Text/WholeTextWindow.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/TextCap.hpp"

namespace tolvex {

namespace {

constexpr QSize startSize(640, 520);
constexpr int margin = 16;

// The end of the piece from `from`: `piece` bytes on, moved back to the start of a character.
std::size_t pieceEnd(const std::string& text, std::size_t from) {
    // A UTF-8 continuation byte at the end means a character would be split: two bytes into a
    // 3-byte character, the end moves back by two, and the next piece begins with that character.
    std::size_t end = std::min(text.size(), from + WholeTextWindow::piece);
    while (end < text.size() && end > from && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

WholeTextWindow* WholeTextWindow::open(std::shared_ptr<const std::string> text, QWidget* owner) {
    auto* window = new WholeTextWindow(std::move(text), owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

WholeTextWindow::WholeTextWindow(std::shared_ptr<const std::string> text, QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr, Qt::Window),
      text_(std::move(text)),
      view_(new QPlainTextEdit(this)),
      copy_(new DSButton({DSVariant::secondary, DSSize::sm, false}, TextCap::text("common.copy").toStdString(),
                         "doc.on.doc", this)) {
    // Closing frees the window, so the pointer that open() returns must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TextCap::text("text.wholeTitle"));
    resize(startSize);
    kit::followTokenPalette(this);
    setAutoFillBackground(true);
    view_->setReadOnly(true);
    view_->setUndoRedoEnabled(false);
    view_->setFont(kit::font(14));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    kit::followTokenPalette(view_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(margin / 2);
    column->addWidget(view_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(copy_);
    column->addLayout(buttons);
    connect(copy_, &DSButton::clicked, this, &WholeTextWindow::copy);
    fillSome();
}

// One piece goes in, as paragraphs no longer than the cap, in one edit so that it is laid out once.
void WholeTextWindow::fillSome() {
    const std::size_t end = pieceEnd(*text_, filledTo_);
    const QString piece = QString::fromUtf8(text_->data() + filledTo_, qsizetype(end - filledTo_));
    filledTo_ = end;
    QTextCursor cursor(view_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (qsizetype at = 0; at < piece.size();) {
        if (piece[at] == u'\n') {
            cursor.insertBlock();
            paragraph_ = 0;
            ++at;
            continue;
        }
        const qsizetype lineEnd = piece.indexOf(u'\n', at);
        const QString line = piece.mid(at, (lineEnd < 0 ? piece.size() : lineEnd) - at);
        // Only the room left in the paragraph may be filled. A line of 5,000 units without white
        // space goes in as 2,000, 2,000 and 1,000: once a paragraph is full the cut gives 0, and a
        // new block opens with the full room.
        const int fits = TextCap::cut(line, TextCap::limit - paragraph_);
        if (fits == 0) {
            cursor.insertBlock();
            paragraph_ = 0;
            continue;
        }
        cursor.insertText(line.left(fits));
        paragraph_ += fits;
        at += fits;
    }
    cursor.endEditBlock();
    // With `this` as the timer's context, a pending call is dropped when the window is deleted.
    if (!filled()) QTimer::singleShot(0, this, &WholeTextWindow::fillSome);
}

void WholeTextWindow::copy() {
    // Copied from text_, not from the view, which may still be filling and holds paragraph breaks
    // that the text does not have.
    QGuiApplication::clipboard()->setText(QString::fromStdString(*text_));
    copy_->setLabel(TextCap::text("common.copied").toStdString(), "checkmark");
}

void WholeTextWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return void(close());
    QWidget::keyPressEvent(event);
}

}  // namespace tolvex
