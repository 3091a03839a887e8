#include "Kit/Text/CorrectionsText.hpp"

#include <QTextCursor>

#include <unicode/uchar.h>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

using Colour = std::function<QColor(const DynColor&)>;

// The first scalar of a character (grapheme cluster) stands for its properties.
char32_t lastCharacter(std::string_view text) {
    const auto bounds = text::graphemeBoundaries(text);
    return text::codePointAt(text, bounds[bounds.size() - 2]).value;
}

void plain(QTextCursor& cursor, const Colour& colour, const std::string& text) {
    QTextCharFormat format;
    format.setForeground(colour(A::fg));
    cursor.insertText(QString::fromStdString(text), format);
}

void removed(QTextCursor& cursor, const Colour& colour, const std::string& text) {
    QTextCharFormat format;
    format.setForeground(colour(A::dangerText));
    format.setFontStrikeOut(true);
    cursor.insertText(QString::fromStdString(text), format);
}

void inserted(QTextCursor& cursor, const Colour& colour, const std::string& text, const std::string& link = {}) {
    QTextCharFormat format;
    format.setForeground(colour(A::accent));
    format.setBackground(colour(A::sel));
    if (!link.empty()) {
        format.setAnchor(true);
        format.setAnchorHref(QString::fromStdString(link));
    }
    cursor.insertText(QString::fromStdString(text), format);
}

void space(QTextCursor& cursor, const Colour& colour, std::string_view before, std::string_view after) {
    if (spaceBetween(before, after)) plain(cursor, colour, " ");
}

QFont correctionsFont() { return kit::font(kit::metrics::correctionsFontSize); }

}  // namespace

bool spaceBetween(std::string_view removed, std::string_view inserted) {
    if (removed.empty() || inserted.empty()) return false;
    if (text::isWhitespace(lastCharacter(removed))) return false;
    const char32_t first = text::codePointAt(inserted, 0).value;
    return !text::isWhitespace(first) && !(U_GET_GC_MASK(UChar32(first)) & U_GC_P_MASK);
}

std::string CorrectionsText::link(int id) { return "tolvex-fix://accept/" + std::to_string(id); }

CorrectionsText::CorrectionsText(std::vector<CorrectionList::Segment> segments, std::set<int> accepted,
                                 std::set<int> skipped, bool showChanges, QWidget* parent)
    : KitText(parent) {
    setTextFont(correctionsFont());
    setLineSpacing(kit::metrics::correctionsLineSpacing);
    setWriter([segments = std::move(segments), accepted = std::move(accepted), skipped = std::move(skipped),
               showChanges](QTextCursor& cursor, const Colour& colour) {
        for (const auto& segment : segments) {
            if (const auto* same = std::get_if<CorrectionList::Same>(&segment)) {
                plain(cursor, colour, same->text);
                continue;
            }
            const auto& change = std::get<CorrectionList::Change>(segment);
            if (accepted.count(change.id) > 0) {
                plain(cursor, colour, change.after);
            } else if (skipped.count(change.id) > 0) {
                plain(cursor, colour, change.before);
            } else if (!showChanges) {
                plain(cursor, colour, change.after);
            } else {
                if (!change.before.empty()) removed(cursor, colour, change.before);
                space(cursor, colour, change.before, change.after);
                if (!change.after.empty()) inserted(cursor, colour, change.after, link(change.id));
            }
        }
    });
}

CorrectedText::CorrectedText(std::string original, std::string corrected, bool showChanges, QWidget* parent)
    : CorrectedText(!showChanges || original.empty() ? std::vector<DiffOp>{{DiffOp::Kind::same, std::move(corrected)}}
                                                     : diffTokens(original, corrected),
                    parent) {}

CorrectedText::CorrectedText(std::vector<DiffOp> runs, QWidget* parent) : KitText(parent) {
    setTextFont(correctionsFont());
    setLineSpacing(kit::metrics::correctionsLineSpacing);
    setWriter([runs = std::move(runs)](QTextCursor& cursor, const Colour& colour) {
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& run = runs[i];
            switch (run.kind) {
                case DiffOp::Kind::same:
                    plain(cursor, colour, run.text);
                    break;
                case DiffOp::Kind::del:
                    removed(cursor, colour, run.text);
                    break;
                case DiffOp::Kind::ins:
                    if (i > 0 && runs[i - 1].kind == DiffOp::Kind::del) {
                        space(cursor, colour, runs[i - 1].text, run.text);
                    }
                    inserted(cursor, colour, run.text);
                    break;
            }
        }
    });
}

}  // namespace tolvex
