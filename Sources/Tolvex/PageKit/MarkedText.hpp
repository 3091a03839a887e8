#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QTextLayout>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PageKit/QueryMarks.hpp"

namespace tolvex {

// One line of the caller's text with the words of a query marked (QueryMarks). The caller sets the font; the line
// elides at its tail.
class MarkedText : public QWidget {
    Q_OBJECT

public:
    using Mark = QueryMarks::Mark;
    // A text's measures in a font, which any thread may take: its whole width and its line elided for each of some
    // widths. Given with the text, they spare the main thread shaping it for its measure and for its elision.
    struct Fit {
        QFont font;
        int whole = 0;
        std::vector<std::pair<int, QString>> lines;  // by width
    };
    static Fit fit(const std::string& text, const QFont& font, const std::vector<int>& widths);

    MarkedText(std::string text, std::string query, QWidget* parent = nullptr);
    ~MarkedText() override;

    const std::string& text() const { return text_; }
    // Shows `text` with the words of `query` marked instead.
    void setText(std::string text, std::string_view query);
    // Shows `text` with `marks` (found as QueryMarks::of finds them) instead.
    void setText(std::string text, std::vector<Mark> marks);
    // Measures the text of now by `fit`, made for it, while the font is the fit's.
    void setFit(Fit fit);
    const std::vector<Mark>& marks() const { return marks_; }
    // How often a line was made for a width since the widget was made: elided and laid out, or the whole text's.
    int layoutsForTesting() const { return layouts_; }
    // How often the whole text was shaped for its measure or a line elided here, without a fit, since it was made.
    int shapingsForTesting() const { return shapings_; }
    // How often the line's glyphs were drawn into one of its kept images since it was made.
    int inksForTesting() const { return inks_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The line's glyphs alone in one colour, on a clear image of the line's size and pixel ratio.
    struct Ink {
        QImage image;
        QColor colour;
    };
    // The text elided and laid out for one width, and its glyphs as drawn in the plain and the marks' colours.
    struct Line {
        int width = -1;
        QString shown;
        std::shared_ptr<QTextLayout> layout;
        bool rightToLeft = false;  // holds right-to-left text, whose marks keep the layout's own selections
        Ink plain;
        Ink marked;
    };

    Line& line();
    const Fit* fitted() const;
    QString elided(int width) const;
    const std::shared_ptr<QTextLayout>& whole() const;
    const QImage& ink(const Line& line, Ink& ink, const QColor& colour, const QPointF& origin, qreal ratio);
    std::vector<QRect> markBands(const Line& line, const QPointF& origin) const;
    void forgetLines();
    std::vector<std::pair<int, int>> markSpans(const Line& line) const;
    QList<QTextLayout::FormatRange> markRanges(const Line& line, const QColor& ink) const;

    std::string text_;
    std::vector<Mark> marks_;
    // The whole text's width and the line's height in the font of now, measured once: layouts ask often.
    mutable std::optional<QSize> hint_;
    // The whole text laid out left to right, shaped once for its width and for every line of a width it fits.
    mutable std::shared_ptr<QTextLayout> whole_;
    // The line for the last two widths it was painted at, the newest first: painted again as it is until the text or
    // the font changes, whatever the marks; its inks until their colour, the line's height or the pixel ratio does. A
    // list's rows take one width with its scroll bar and another without, and a change of the list that brings the bar
    // or takes it away finds both laid out.
    Line lines_[2];
    std::optional<Fit> fit_;  // the text's, given with it
    int layouts_ = 0;
    int inks_ = 0;
    mutable int shapings_ = 0;
};

}  // namespace tolvex
