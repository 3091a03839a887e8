#pragma once

#include <QLayout>

#include <vector>

namespace tolvex {

// A grid of equal columns, as many as fit the width with each at least `minColumn` wide (always one), `gap` apart
// both ways. Items fill it row by row in the order they were added, each stretched to its column's width and at the
// top of its row, which is as high as its tallest item at that width.
class AdaptiveGrid : public QLayout {
public:
    AdaptiveGrid(int minColumn, int gap, QWidget* parent = nullptr);
    ~AdaptiveGrid() override;

    // The columns that fit `width`.
    int columns(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `area` (only measuring when `place` is false); answers the height taken.
    int arrange(const QRect& area, bool place) const;

    int minColumn_;
    int gap_;
    std::vector<QLayoutItem*> items_;
};

}  // namespace tolvex
