#pragma once

#include <QLayout>

#include <optional>
#include <vector>

namespace tolvex {

// Lays its items side by side at their own sizes and wraps them onto further lines when the width runs out, like
// words: `spacing` apart on a line, `lineSpacing` (else `spacing`) between lines, each item centred in its line's
// height, lines packed from the left. An item wider than the room takes a line of its own, at its full width.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(double spacing, std::optional<double> lineSpacing = std::nullopt, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // One line: its items' indices, its width and the height of its tallest item.
    struct Row {
        std::vector<int> items;
        double width = 0;
        double height = 0;
    };
    // The lines of items of these sizes in a width.
    std::vector<Row> arrange(double width, const std::vector<QSizeF>& sizes) const;
    // The size the items need when offered `width` (none: as wide as they like); never wider than the offer.
    QSizeF sizeThatFits(std::optional<double> width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> sizes() const;
    double lineGap() const { return lineSpacing_.value_or(spacing_); }

    double spacing_;
    std::optional<double> lineSpacing_;
    std::vector<QLayoutItem*> items_;
};

}  // namespace tolvex
