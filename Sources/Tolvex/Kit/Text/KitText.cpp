/*
 * Keeps a function that writes styled runs and builds from it, when asked, the one QTextDocument
 * that measuring, painting, hit testing and the screen reader's name share. Setters that change
 * the runs or their layout mark that document stale through invalidate(); document() writes it
 * again when it is stale or the appearance or skin has changed, and laidOut() then wraps it at a
 * width. This happens inside const methods, so code must call document() or laidOut() before it
 * reads document_, cutOff_ or a kept size. Mouse and key handlers turn points into text positions,
 * which select() keeps as plain numbers.
 */
#include "Kit/Text/KitText.hpp"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/TextCap.hpp"
#include "Kit/Text/WholeTextWindow.hpp"

namespace tolvex {

namespace {

// The link that opens the whole text; the kit's own, never reported to the owner.
const QString wholeAnchor = QStringLiteral("kit-text:whole");

}  // namespace

KitText::KitText(QWidget* parent) : QWidget(parent), font_(kit::font(13)) {
    kit::readAs(staticMetaObject,
                {.role = QAccessible::StaticText,
                 .name = [](const QWidget& text) { return static_cast<const KitText&>(text).document().toPlainText(); },
                 .heading = [](const QWidget& text) { return static_cast<const KitText&>(text).heading_; }});
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    kit::followTheme(this);
}

void KitText::setWriter(Writer writer, std::shared_ptr<const std::string> whole) {
    writer_ = std::move(writer);
    whole_ = std::move(whole);
    // Forgets what setPlainText wrote last: were it kept, the same plain text set after this
    // writer would be taken for unchanged, and the writer's runs would stay.
    plain_.reset();
    invalidate();
}

// Marks the document stale without updateGeometry(), so the layout around the view keeps the size
// it was given; whole_ is left as it is, and a cut text keeps its link.
void KitText::restyle(Writer writer) {
    writer_ = std::move(writer);
    plain_.reset();
    writtenFor_.reset();
    update();
}

// Only the part shown is converted and written; the whole text is kept for the viewer.
void KitText::setPlainText(const std::string& text, DynColor colour) {
    if (plain_ && plain_->first == text && plain_->second == colour) return;
    plain_.emplace(text, colour);
    const std::size_t room = std::size_t(TextCap::limit) * 4;  // UTF-8 bytes of the most units the view shows
    // Converts at most 8,004 bytes, however long the text. A character split at that end does no
    // harm, since so many bytes give at least 2,668 units and the cut falls at 2,000 or before:
    // 6,000 Cyrillic letters (12,000 bytes) become 4,002 units here and at most 2,000 below.
    QString shown = QString::fromStdString(text.substr(0, std::min(text.size(), room + 4)));
    const bool cut = text.size() > room || shown.size() > TextCap::limit;
    if (cut) shown.truncate(TextCap::cut(shown));
    whole_ = cut ? std::make_shared<const std::string>(text) : nullptr;
    // The writer holds the kit colour, not a resolved one, so it can run again for another skin or
    // appearance.
    writer_ = [shown, colour](QTextCursor& cursor, const auto& resolve) {
        QTextCharFormat format;
        format.setForeground(resolve(colour));
        cursor.insertText(shown, format);
    };
    invalidate();
}

bool KitText::isCut() const {
    // cutOff_ is set while the document is written, so the document is brought up to date before
    // the answer.
    document();
    return whole_ || cutOff_;
}

std::string KitText::wholeText() const {
    document();
    if (whole_) return *whole_;
    if (cutOff_) return *cutOff_;
    return document_->toPlainText().toStdString();
}

void KitText::showWhole() {
    document();
    const auto whole = whole_ ? whole_ : cutOff_;
    WholeTextWindow::open(whole ? whole : std::make_shared<const std::string>(wholeText()), this);
}

// Only the lines the mark leaves and reaches are painted again.
void KitText::setMark(std::optional<Mark> mark) {
    if (mark == mark_) return;
    const QRect before = markLines();
    mark_ = std::move(mark);
    if (laidOutAt_ != width()) return update();
    update(before.united(markLines()));
}

QRect KitText::markLines() const {
    if (!mark_ || laidOutAt_ != width()) return {};
    // lineTopAt() comes before document_ is read, since it may put a newly written document in its
    // place.
    const double top = lineTopAt(mark_->start, width());
    // The last unit lit, not the one after it: a mark of 5 from position 10 ends at 14, so a mark
    // that stops at a line's end does not take in the next line. An empty mark counts as its
    // start.
    const int end = mark_->start + std::max(0, mark_->length - 1);
    const QTextBlock last = document_->findBlock(end);
    const QTextLine line =
        last.isValid() && last.layout() ? last.layout()->lineForTextPosition(end - last.position()) : QTextLine();
    const double bottom = line.isValid() ? lineTopAt(end, width()) + line.height() : height();
    return QRectF(0, top, width(), bottom - top).toAlignedRect().adjusted(0, -2, 0, 2);
}

double KitText::lineTopAt(int position, double width) const {
    const QTextDocument& document = laidOut(width);
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid() || !block.layout()) return 0;
    // Asking for the block's place lays it out first, where the layout had not come to it yet.
    const double top = document.documentLayout()->blockBoundingRect(block).top();
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return line.isValid() ? top + line.y() : top;
}

void KitText::setTextFont(const QFont& font) {
    font_ = font;
    invalidate();
}

void KitText::setLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    invalidate();
}

void KitText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    invalidate();
}

void KitText::setHeading(bool heading) { heading_ = heading; }

void KitText::setSelectable(bool selectable) {
    selectable_ = selectable;
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!selectable) select(0, 0);
}

QString KitText::selectedText() const { return selection().selection().toPlainText(); }

// The positions are kept as numbers, since the document is written anew (new colours, a new skin) under the
// selection; they are held to the text of now.
QTextCursor KitText::selection() const {
    QTextCursor cursor(const_cast<QTextDocument*>(&document()));
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    cursor.setPosition(std::min(selectionAnchor_, end));
    // In a text of 50 units, a selection kept as 40 to 60 becomes 40 to 50, and one kept as 60 to
    // 80 becomes empty.
    cursor.setPosition(std::min(selectionPosition_, end), QTextCursor::KeepAnchor);
    return cursor;
}

void KitText::select(int anchor, int position) {
    selectionAnchor_ = anchor;
    selectionPosition_ = position;
    update();
}

void KitText::invalidate() {
    writtenFor_.reset();
    updateGeometry();
    update();
    kit::announceName(this);
}

const QTextDocument& KitText::document() const {
    const std::pair now{kit::appearanceOf(this), Skins::current()};
    // An empty writtenFor_ differs from any key, so a reset forces a write. The key is stored
    // before write() runs, so a writer that asks for the document meanwhile gets the one being
    // written instead of starting another write.
    if (writtenFor_ != now) {
        writtenFor_ = now;
        write();
    }
    // The reference lasts until the next write, which destroys this document, so callers should
    // keep positions rather than the document or its cursors.
    return *document_;
}

// A document has no layout until one is asked for, and without one nothing is laid out run by run: the runs go into
// a new document, laid out once, when first measured or painted.
void KitText::write() const {
    laidOutAt_.reset();
    idealWidth_.reset();
    heights_.clear();
    document_ = std::make_unique<QTextDocument>();
    document_->setDocumentMargin(0);
    document_->setUndoRedoEnabled(false);
    document_->setDefaultFont(font_);
    QTextCursor cursor(document_.get());
    QTextBlockFormat block;
    block.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    if (alignment_) block.setAlignment(alignment_);
    cursor.setBlockFormat(block);
    const auto colour = [this](const DynColor& colour) { return kit::resolve(colour, this); };
    if (writer_) writer_(cursor, colour);
    cutAtCap();
    // Every paragraph the writer made keeps the line spacing.
    cursor.select(QTextCursor::Document);
    // A merge changes just the properties set in `block`; others that the writer gave a paragraph
    // stay. It follows cutAtCap() so that the paragraph with the link is covered too.
    cursor.mergeBlockFormat(block);
}

// What the writer wrote past the cap is cut off, and the link to the whole text takes its place.
void KitText::cutAtCap() const {
    cutOff_.reset();
    QTextCursor cursor(document_.get());
    cursor.movePosition(QTextCursor::End);
    // Runs given together with whole_ are not measured against the cap here; keeping them short is
    // up to their writer.
    if (!whole_ && cursor.position() > TextCap::limit) {
        const QString written = document_->toPlainText();
        cutOff_ = std::make_shared<const std::string>(written.toStdString());
        // toPlainText() has one unit for each document position, paragraph ends included, so an
        // index in `written` is also a cursor position. Of 2,300 units, those from the cut (at
        // 2,000 or a little before) to the end are removed, which leaves the cursor at the new
        // end, ready for the link.
        cursor.setPosition(TextCap::cut(written));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    const auto whole = whole_ ? whole_ : cutOff_;
    if (!whole) return;
    // The cursor's format is that of the last run kept; with its anchor left in, the ellipsis
    // would belong to that run's link.
    QTextCharFormat plain = cursor.charFormat();
    plain.setAnchor(false);
    plain.setAnchorHref({});
    const bool spaced = cursor.position() > 0 && document_->characterAt(cursor.position() - 1).isSpace();
    cursor.insertText(spaced ? QStringLiteral("… ") : QStringLiteral(" … "), plain);
    QTextCharFormat link = plain;
    link.setAnchor(true);
    link.setAnchorHref(wholeAnchor);
    link.setForeground(kit::resolve(SkinColors::current().accent, this));
    link.setFontUnderline(true);
    // Counted once for each text, not again for each skin or page.
    if (counted_.first != whole) counted_ = {whole, TextCap::characters(*whole)};
    cursor.insertText(TextCap::showAll(counted_.second), link);
}

QTextDocument& KitText::laidOut(double width) const {
    auto& document = const_cast<QTextDocument&>(this->document());
    // A document just written has had laidOutAt_ reset, so it is laid out here even when the width
    // is the same as before.
    if (laidOutAt_ != width) {
        document.setTextWidth(width);
        laidOutAt_ = width;
    }
    return document;
}

QSize KitText::sizeHint() const {
    // Comes first, since a write empties idealWidth_ and idealWidth() reads document_ directly.
    document();
    if (!idealWidth_) idealWidth_ = idealWidth();
    return {*idealWidth_, heightForWidth(*idealWidth_)};
}

// A long text would be wider unwrapped than any screen: its width is told from its length instead of being laid
// out once more on one line.
int KitText::idealWidth() const {
    const int characters = document_->characterCount();
    // The count includes the end of the last paragraph, so a text of 299 units is still measured.
    // A count of 500 at 7 pixels on average gives 3,500.
    if (characters > longOnOneLine)
        return QFontMetrics(font_).averageCharWidth() * std::min(characters, TextCap::limit);
    // Rounded up, as a text 120.3 pixels wide would wrap its last word at 120.
    return int(std::ceil(laidOut(-1).idealWidth()));
}

QSize KitText::minimumSizeHint() const { return {0, 0}; }

int KitText::heightForWidth(int width) const {
    // Must precede the lookup: a write empties heights_, and without it the height of an older
    // text could be returned.
    document();
    if (const auto known = heights_.find(width); known != heights_.end()) return known->second;
    const int height = int(std::ceil(laidOut(width).size().height()));
    heights_[width] = height;
    return height;
}

void KitText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateGeometry();
}

void KitText::paintEvent(QPaintEvent* event) {
    QTextDocument& document = laidOut(width());
    QPainter painter(this);
    painter.setClipRect(rect());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(event->rect());
    if (selectionAnchor_ != selectionPosition_) {
        QAbstractTextDocumentLayout::Selection selected;
        selected.cursor = selection();
        selected.format.setBackground(palette().highlight());
        selected.format.setForeground(palette().highlightedText());
        context.selections.append(selected);
    }
    if (mark_ && mark_->length > 0) {
        QAbstractTextDocumentLayout::Selection lit;
        lit.cursor = QTextCursor(&document);
        // characterCount() - 1 is the last position a cursor can take, and one sent past it would
        // not move. In a text of 50 units (count 51), a mark of 10 from position 45 lights 45 to
        // 50.
        lit.cursor.setPosition(std::min(mark_->start, document.characterCount() - 1));
        lit.cursor.setPosition(std::min(mark_->start + mark_->length, document.characterCount() - 1),
                               QTextCursor::KeepAnchor);
        // Resolved at each paint, so the mark's colours follow the appearance without the mark
        // being set again.
        lit.format.setForeground(kit::resolve(mark_->foreground, this));
        if (mark_->background) lit.format.setBackground(kit::resolve(*mark_->background, this));
        if (mark_->underline) {
            lit.format.setFontUnderline(true);
            lit.format.setUnderlineColor(kit::resolve(mark_->foreground, this));
        }
        context.selections.prepend(lit);  // the reader's own selection shows over it
    }
    document.documentLayout()->draw(&painter, context);
}

QString KitText::anchorAt(const QPoint& position) const {
    return laidOut(width()).documentLayout()->anchorAt(QPointF(position));
}

int KitText::positionAt(const QPoint& point) const {
    // hitTest() gives -1 where it finds no position, which counts as the start of the text.
    return std::max(0, laidOut(width()).documentLayout()->hitTest(QPointF(point), Qt::FuzzyHit));
}

void KitText::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (selecting_) select(selectionAnchor_, positionAt(point));
    const Qt::CursorShape text = selectable_ ? Qt::IBeamCursor : Qt::ArrowCursor;
    setCursor(anchorAt(point).isEmpty() ? text : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void KitText::mousePressEvent(QMouseEvent* event) {
    const QString address = anchorAt(event->position().toPoint());
    // The kit's own link is tested first, so its address never reaches linkActivated. Links act on
    // the press and return, so a press on one does not start a selection.
    if (event->button() == Qt::LeftButton && address == wholeAnchor) return showWhole();
    if (event->button() == Qt::LeftButton && !address.isEmpty()) {
        Q_EMIT linkActivated(address);
        return;
    }
    if (event->button() == Qt::LeftButton && selectable_) {
        const int at = positionAt(event->position().toPoint());
        selecting_ = true;
        select(at, at);
        return;
    }
    QWidget::mousePressEvent(event);
}

// A finished selection also becomes the X primary selection, which a middle click pastes elsewhere.
void KitText::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selecting_) return QWidget::mouseReleaseEvent(event);
    selecting_ = false;
    const QString text = selectedText();
    if (!text.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}

void KitText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !selectable_) return QWidget::mouseDoubleClickEvent(event);
    QTextCursor word(const_cast<QTextDocument*>(&document()));
    word.setPosition(positionAt(event->position().toPoint()));
    word.select(QTextCursor::WordUnderCursor);
    // Treated as a drag under way: moving on extends the selection from the word's start, and the
    // release that follows copies it to the primary selection.
    selecting_ = true;
    select(word.anchor(), word.position());
}

void KitText::keyPressEvent(QKeyEvent* event) {
    if (selectable_ && event->matches(QKeySequence::Copy)) {
        if (const QString text = selectedText(); !text.isEmpty()) QGuiApplication::clipboard()->setText(text);
        return;
    }
    if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        QTextCursor all(const_cast<QTextDocument*>(&document()));
        // Takes in the shown runs and, in a cut text, the link's words, but not the part that was
        // cut off.
        all.movePosition(QTextCursor::End);
        select(0, all.position());
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tolvex
