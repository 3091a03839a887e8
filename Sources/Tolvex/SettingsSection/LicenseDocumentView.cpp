#include "SettingsSection/LicenseDocumentView.hpp"

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

#include "App/DebugEnvironment.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

using BlockKind = LicenseBlock::Kind;

constexpr double baseSize = 12.5;
constexpr double noticeLineSpacing = 2;
constexpr double paragraphSpacing = 7;
constexpr int deepestIndent = 12;
constexpr double indentStep = 3.5;
constexpr double narrowMarker = 20;
constexpr double wideMarker = 30;
constexpr int wideMarkerLength = 3;
constexpr double documentInsetX = 18;
constexpr double documentInsetY = 16;
const std::string lineSeparator = "\u2028";

// The text a block is drawn as: an item's marker and a tab before its text, its line breaks as line separators.
std::string drawnText(const LicenseBlock& block) {
    std::string text = block.kind == BlockKind::item ? block.marker.value_or("•") + "\t" + block.text : block.text;
    std::string drawn;
    for (char c : text) {
        if (c == '\n')
            drawn += lineSeparator;
        else
            drawn += c;
    }
    return drawn;
}

QTextBlockFormat blockFormat(const LicenseBlock& block) {
    QTextBlockFormat format;
    format.setLineHeight(noticeLineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setBottomMargin(paragraphSpacing);
    const double indent = std::min(block.indent, deepestIndent) * indentStep;
    switch (block.kind) {
        case BlockKind::title:
            format.setBottomMargin(12);
            break;
        case BlockKind::part:
            format.setTopMargin(22);
            format.setBottomMargin(10);
            break;
        case BlockKind::section:
            format.setTopMargin(18);
            format.setBottomMargin(8);
            break;
        case BlockKind::paragraph:
            format.setLeftMargin(indent);
            break;
        case BlockKind::item: {
            const std::string marker = block.marker.value_or("•");
            const double column =
                text::graphemeCount(marker) < static_cast<std::size_t>(wideMarkerLength) ? narrowMarker : wideMarker;
            format.setLeftMargin(indent + column);
            format.setTextIndent(-column);
            format.setTabPositions({QTextOption::Tab(column, QTextOption::LeftTab)});
            break;
        }
        case BlockKind::centered:
            format.setAlignment(Qt::AlignHCenter);
            break;
    }
    return format;
}

QTextCharFormat charFormat(BlockKind kind, const LicenseDocumentView::Colours& colours) {
    QTextCharFormat format;
    format.setForeground(kind == BlockKind::centered ? colours.secondary : colours.text);
    switch (kind) {
        case BlockKind::title:
            format.setFont(kit::font(17, kit::FontWeight::bold));
            break;
        case BlockKind::part:
            format.setFont(kit::font(15, kit::FontWeight::semibold));
            break;
        case BlockKind::section:
            format.setFont(kit::font(13, kit::FontWeight::semibold));
            break;
        case BlockKind::centered:
            format.setFont(kit::font(baseSize, kit::FontWeight::medium));
            break;
        default:
            format.setFont(kit::font(baseSize));
    }
    return format;
}

// Inserts the text, its web addresses as links; other schemes, mailto among them, stay plain.
void insertLinked(QTextCursor& cursor, const QString& text, const QTextCharFormat& format, const QColor& linkColour) {
    static const QRegularExpression address(QStringLiteral(u"https?://[^\\s<>\"\u2028]+"));
    static const QString closing = QStringLiteral(".,;:!?)]}'\"");
    qsizetype done = 0;
    for (auto matches = address.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        QString url = match.captured();
        while (!url.isEmpty() && closing.contains(url.back())) url.chop(1);
        cursor.insertText(text.mid(done, match.capturedStart() - done), format);
        QTextCharFormat link = format;
        link.setAnchor(true);
        link.setAnchorHref(url);
        link.setForeground(linkColour);
        cursor.insertText(url, link);
        done = match.capturedStart() + url.size();
    }
    cursor.insertText(text.mid(done), format);
}

}  // namespace

LicenseDocumentView::Prepared LicenseDocumentView::prepare(std::string_view document) {
    Prepared prepared{.blocks = licenseBlocks(document), .plain = {}, .folded = text::FoldedText("")};
    for (std::size_t i = 0; i < prepared.blocks.size(); ++i) {
        if (i > 0) prepared.plain += '\n';
        prepared.plain += drawnText(prepared.blocks[i]);
    }
    prepared.folded = text::FoldedText(prepared.plain);
    return prepared;
}

void LicenseDocumentView::render(QTextDocument& into, const std::vector<LicenseBlock>& blocks, const Colours& colours) {
    QTextCursor cursor(&into);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const LicenseBlock& block = blocks[i];
        const QTextCharFormat format = charFormat(block.kind, colours);
        if (i == 0)
            cursor.setBlockFormat(blockFormat(block));
        else
            cursor.insertBlock(blockFormat(block), format);
        const QString text = QString::fromStdString(drawnText(block));
        qsizetype start = 0;
        if (block.kind == BlockKind::item) {
            QTextCharFormat marker = format;
            marker.setForeground(colours.secondary);
            start = text.indexOf(u'\t');
            cursor.insertText(text.left(start), marker);
        }
        insertLinked(cursor, text.mid(start), format, colours.link);
    }
}

LicenseDocumentView::LicenseDocumentView(Prepared prepared, std::function<void(const std::string& url)> openLink,
                                         QWidget* parent)
    : QTextBrowser(parent), prepared_(std::move(prepared)) {
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet("QTextBrowser { background: transparent; }");
    viewport()->setAutoFillBackground(false);
    kit::followTokenPalette(this);
    redraw();
    // The colours are the theme's: another skin or appearance draws the text again where it stood.
    auto& hub = ThemeHub::shared();
    connect(&hub, &ThemeHub::skinChanged, this, &LicenseDocumentView::redraw);
    connect(&hub, &ThemeHub::appearanceChanged, this, &LicenseDocumentView::redraw);
    connect(this, &QTextBrowser::anchorClicked, this,
            [openLink = std::move(openLink)](const QUrl& url) { openLink(url.toString().toStdString()); });
    snapshotFind_ = DebugEnvironment::value("TOLVEX_SNAPSHOT_LICENSE_FIND").value_or("");
}

void LicenseDocumentView::redraw() {
    const int scrolled = verticalScrollBar()->value();
    const QTextCursor selection = textCursor();
    const int anchor = selection.anchor();
    const int position = selection.position();
    document()->clear();
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setLeftMargin(documentInsetX);
    frame.setRightMargin(documentInsetX);
    frame.setTopMargin(documentInsetY);
    frame.setBottomMargin(documentInsetY);
    document()->rootFrame()->setFrameFormat(frame);
    render(*document(), prepared_.blocks,
           {.text = kit::resolve(A::fg, this),
            .secondary = kit::resolve(A::muted, this),
            .link = kit::resolve(A::accent, this)});
    QTextCursor restored(document());
    restored.setPosition(anchor);
    restored.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(restored);
    verticalScrollBar()->setValue(scrolled);
}

void LicenseDocumentView::setFind(const std::string& phrase) {
    if (phrase == found_) return;
    found_ = phrase;
    hits_.clear();
    current_ = 0;
    if (text::graphemeCount(phrase) >= 2) {
        const std::string needle = text::folded(phrase);
        std::size_t from = 0;
        while (const auto range = prepared_.folded.find(needle, from)) hits_.push_back(*range);
    }
    if (!hits_.empty()) showHit(0);
    Q_EMIT hitsChanged();
}

std::optional<std::size_t> LicenseDocumentView::currentHit() const {
    return hits_.empty() ? std::nullopt : std::optional(current_);
}

void LicenseDocumentView::findNext() {
    if (hits_.empty()) return;
    showHit((current_ + 1) % hits_.size());
    Q_EMIT hitsChanged();
}

void LicenseDocumentView::findPrevious() {
    if (hits_.empty()) return;
    showHit((current_ + hits_.size() - 1) % hits_.size());
    Q_EMIT hitsChanged();
}

void LicenseDocumentView::showHit(std::size_t index) {
    current_ = index;
    const auto& range = hits_[index];
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(text::byteOffsetToUtf16Offset(prepared_.plain, range.begin)));
    cursor.setPosition(static_cast<int>(text::byteOffsetToUtf16Offset(prepared_.plain, range.end)),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void LicenseDocumentView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    // Once laid out at the new width, a turn later: each width wraps the text anew.
    if (!snapshotFind_.empty()) QTimer::singleShot(0, this, &LicenseDocumentView::scrollToSnapshotText);
}

void LicenseDocumentView::scrollToSnapshotText() {
    const std::size_t at = prepared_.plain.find(snapshotFind_);
    if (at == std::string::npos) return;
    const int position = static_cast<int>(text::byteOffsetToUtf16Offset(prepared_.plain, at));
    const QTextBlock block = document()->findBlock(position);
    // Asking for the block's place lays the document out up to it.
    const QRectF place = document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    verticalScrollBar()->setValue(static_cast<int>(place.top() + (line.isValid() ? line.y() : 0)));
}

}  // namespace tolvex
