#pragma once

#include <QFont>
#include <QWidget>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "PageKit/HistorySearch.hpp"
#include "PageKit/MarkedText.hpp"

class QVBoxLayout;

namespace tolvex {

class ACap;
class KitLabel;
class Localizer;

// The history palette's results: a line that says why there are none, or each group's caption and its hits' rows,
// the selected one marked. Its widgets are kept and filled anew with each list, so a keystroke's results make no
// widgets but the rows a longer list needs for the first time. It lays the panel's ground under its rows itself, so
// that a change of them paints nothing beneath (the backdrop, the shadow, the window).
class HistoryPaletteResults : public QWidget {
    Q_OBJECT

public:
    // The titles' font and the widths they have been laid out at: what it takes to fit a title to its row anywhere.
    struct TitleLook {
        QFont font;
        std::vector<int> widths;
    };
    using Fits = std::map<std::string, MarkedText::Fit>;  // by title

    explicit HistoryPaletteResults(QWidget* parent = nullptr);

    // Lists the groups, each hit's title with its marks and the hit at `selected` in their flat order marked; without
    // groups, only `none` when it is not empty. A title in `fits` is measured by its fit. Laid out by layOut().
    void list(const std::vector<HistorySearch::Group>& groups, int selected, const Localizer& t,
              const std::string& none, const Fits& fits);
    // The titles' look of now, copied for use on another thread.
    TitleLook titleLook() const;
    // Marks the hit at `index` of the flat order instead.
    void select(int index);
    // Takes `size` and lays out what it lists in it at once, but for the rows outside `view`, the part of it shown.
    void layOut(const QSize& size, const QRect& view);
    // Lays out the rows in `view` that wait for it.
    void scrolledTo(const QRect& view);

Q_SIGNALS:
    // A hit's row was clicked: the hit's index in the flat order.
    void clicked(std::size_t index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Row;
    struct Section {
        QWidget* box;
        QVBoxLayout* column;
        ACap* caption;
        std::vector<Row*> rows;
    };

    void holdLayouts(bool held);
    Section& section(std::size_t index);
    Row& row(Section& section, std::size_t index);

    QVBoxLayout* column_;
    KitLabel* none_;
    std::vector<Section> sections_;
    std::vector<Row*> shown_;       // the rows listed now, in the flat order
    std::vector<int> titleWidths_;  // each width a title was laid out at, in the order first seen
    int selected_ = -1;
};

}  // namespace tolvex
