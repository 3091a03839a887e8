/*
 * Shows a corrected passage in two forms: CorrectionsText from segments, whose open changes carry
 * accept links, and CorrectedText from a plain diff. Each constructor joins the whole result into
 * one string, then gives KitText a writer that keeps its own hold on the data, so it can run after
 * the constructor has returned. A writer makes one Runs, which spends a single budget of
 * TextCap::limit units over all its pieces and ends the loop when nothing is left.
 */
#include "Kit/Text/CorrectionsText.hpp"

#include <QTextCursor>

#include <unicode/uchar.h>

#include <algorithm>
#include <memory>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Text/TextCap.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

using Colour = std::function<QColor(const DynColor&)>;

// The first scalar of the last character (grapheme cluster) stands for its properties; only the text's tail is
// broken into characters.
char32_t lastCharacter(std::string_view text) {
    // Starts 64 bytes before the end, then steps back over UTF-8 continuation bytes (10xxxxxx), so
    // that the tail does not begin inside a code point.
    std::size_t start = text.size() > 64 ? text.size() - 64 : 0;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const std::string_view tail = text.substr(start);
    const auto bounds = text::graphemeBoundaries(tail);
    // The last boundary is the end of the text, so the one before it starts the last character.
    // The text must not be empty; spaceBetween returns earlier for that.
    return text::codePointAt(tail, bounds[bounds.size() - 2]).value;
}

// The runs of one writing, each written as far as the view's cap leaves room: the rest is never converted or
// written, and the view links to the whole text instead.
class Runs {
public:
    // Keeps references to both arguments, so it must not outlive the writer call that made it.
    Runs(QTextCursor& cursor, const Colour& colour) : cursor_(cursor), colour_(colour) {}

    bool full() const { return left_ <= 0; }

    void plain(const std::string& text) {
        QTextCharFormat format;
        format.setForeground(colour_(A::fg));
        put(text, format);
    }

    void removed(const std::string& text) {
        QTextCharFormat format;
        format.setForeground(colour_(A::dangerText));
        format.setFontStrikeOut(true);
        put(text, format);
    }

    void inserted(const std::string& text, const std::string& link = {}) {
        QTextCharFormat format;
        format.setForeground(colour_(A::accent));
        format.setBackground(colour_(A::sel));
        if (!link.empty()) {
            format.setAnchor(true);
            format.setAnchorHref(QString::fromStdString(link));
        }
        put(text, format);
    }

    void space(std::string_view before, std::string_view after) {
        if (spaceBetween(before, after)) plain(" ");
    }

private:
    void put(const std::string& text, const QTextCharFormat& format) {
        if (full()) return;
        // Four bytes at most for each unit of room, and one character more, so that a cut can be seen.
        QString piece = QString::fromStdString(text.substr(0, std::min(text.size(), std::size_t(left_) * 4 + 4)));
        // With 10 units left, a longer text gives 44 bytes. UTF-8 spends at most three bytes on a
        // UTF-16 unit, so these make more than 10 units: the cut is noticed, and a code point
        // split at the end of the 44 bytes falls into the part dropped.
        if (piece.size() > left_) {
            piece.truncate(TextCap::cut(piece, left_));
            // Zero even if the cut kept fewer units than there was room for, or a later short run
            // would be written after the gap.
            left_ = 0;
        } else {
            left_ -= int(piece.size());
        }
        cursor_.insertText(piece, format);
    }

    QTextCursor& cursor_;
    const Colour& colour_;
    int left_ = TextCap::limit;
};

// The whole text for the viewer when it is longer than the view shows, else none.
std::shared_ptr<const std::string> wholeWhenCut(std::string text) {
    std::int64_t units = 0;
    for (const char byte : text) {
        const auto lead = static_cast<unsigned char>(byte);
        // Counts UTF-16 units, as QString does, without converting: continuation bytes add none, a
        // lead byte from 0xF0 adds two for a surrogate pair, others one. Characters of 1, 2 and 4
        // bytes make 1 + 1 + 2 = 4 units.
        if ((lead & 0xC0) != 0x80) units += lead >= 0xF0 ? 2 : 1;
    }
    if (units <= TextCap::limit) return nullptr;
    return std::make_shared<const std::string>(std::move(text));
}

QFont correctionsFont() { return kit::font(kit::metrics::correctionsFontSize); }

}  // namespace

bool spaceBetween(std::string_view removed, std::string_view inserted) {
    if (removed.empty() || inserted.empty()) return false;
    if (text::isWhitespace(lastCharacter(removed))) return false;
    const char32_t first = text::codePointAt(inserted, 0).value;
    // The mask covers all of Unicode's punctuation categories. A word put in place of a word gets
    // a space between them, a comma put there gets none.
    return !text::isWhitespace(first) && !(U_GET_GC_MASK(UChar32(first)) & U_GC_P_MASK);
}

std::string CorrectionsText::link(int id) { return "tolvex-fix://accept/" + std::to_string(id); }

CorrectionsText::CorrectionsText(std::vector<CorrectionList::Segment> segments, std::set<int> accepted,
                                 std::set<int> skipped, bool showChanges, QWidget* parent)
    : CorrectionsText(std::make_shared<const std::vector<CorrectionList::Segment>>(std::move(segments)),
                      std::move(accepted), std::move(skipped), showChanges, parent) {}

CorrectionsText::CorrectionsText(std::shared_ptr<const std::vector<CorrectionList::Segment>> segments,
                                 std::set<int> accepted, std::set<int> skipped, bool showChanges, QWidget* parent)
    : KitText(parent) {
    setTextFont(correctionsFont());
    setLineSpacing(kit::metrics::correctionsLineSpacing);
    // The viewer shows the text as copied: every change but the skipped ones made.
    std::string whole;
    // This loop has to come before setWriter, which moves the segments away. A change still open
    // counts as made here.
    for (const auto& segment : *segments) {
        if (const auto* same = std::get_if<CorrectionList::Same>(&segment)) {
            whole += same->text;
            continue;
        }
        const auto& change = std::get<CorrectionList::Change>(segment);
        whole += skipped.count(change.id) > 0 ? change.before : change.after;
    }
    setWriter(
        [segments = std::move(segments), accepted = std::move(accepted), skipped = std::move(skipped), showChanges](
            QTextCursor& cursor, const Colour& colour) {
            Runs runs(cursor, colour);
            for (const auto& segment : *segments) {
                if (runs.full()) return;
                if (const auto* same = std::get_if<CorrectionList::Same>(&segment)) {
                    runs.plain(same->text);
                    continue;
                }
                const auto& change = std::get<CorrectionList::Change>(segment);
                // An accepted or skipped change is settled and reads as plain text; only an open
                // one shows both sides and a link.
                if (accepted.count(change.id) > 0) {
                    runs.plain(change.after);
                } else if (skipped.count(change.id) > 0) {
                    runs.plain(change.before);
                } else if (!showChanges) {
                    runs.plain(change.after);
                } else {
                    if (!change.before.empty()) runs.removed(change.before);
                    // This space only keeps the old and new words apart on screen: it is not part
                    // of the whole text, but it uses up room like any run.
                    runs.space(change.before, change.after);
                    if (!change.after.empty()) runs.inserted(change.after, link(change.id));
                }
            }
        },
        wholeWhenCut(std::move(whole)));
}

// Without changes to show or an original to compare, the corrected text becomes a single unchanged
// run and no diff is made.
CorrectedText::CorrectedText(std::string original, std::string corrected, bool showChanges, QWidget* parent)
    : CorrectedText(!showChanges || original.empty() ? std::vector<DiffOp>{{DiffOp::Kind::same, std::move(corrected)}}
                                                     : diffTokens(original, corrected),
                    parent) {}

CorrectedText::CorrectedText(std::vector<DiffOp> runs, QWidget* parent)
    : CorrectedText(std::make_shared<const std::vector<DiffOp>>(std::move(runs)), parent) {}

// The writer captures this pointer by value, so the runs live as long as the writer and are not
// copied with it.
CorrectedText::CorrectedText(std::shared_ptr<const std::vector<DiffOp>> shared, QWidget* parent) : KitText(parent) {
    const std::vector<DiffOp>& runs = *shared;
    setTextFont(correctionsFont());
    setLineSpacing(kit::metrics::correctionsLineSpacing);
    std::string whole;  // the corrected text
    for (const auto& run : runs)
        if (run.kind != DiffOp::Kind::del) whole += run.text;
    setWriter(
        [shared](QTextCursor& cursor, const Colour& colour) {
            const std::vector<DiffOp>& runs = *shared;
            Runs shown(cursor, colour);
            for (std::size_t i = 0; i < runs.size() && !shown.full(); ++i) {
                const auto& run = runs[i];
                switch (run.kind) {
                    case DiffOp::Kind::same:
                        shown.plain(run.text);
                        break;
                    case DiffOp::Kind::del:
                        shown.removed(run.text);
                        break;
                    case DiffOp::Kind::ins:
                        // Only an insertion right after a deletion may need a space; after an
                        // unchanged run the text brings its own.
                        if (i > 0 && runs[i - 1].kind == DiffOp::Kind::del) shown.space(runs[i - 1].text, run.text);
                        shown.inserted(run.text);
                        break;
                }
            }
        },
        wholeWhenCut(std::move(whole)));
}

}  // namespace tolvex
