/*
 * arrange() breaks a list of sizes into lines and touches no item, so measuring and placing share
 * it. heightForWidth() and sizeHint() reach it through sizeThatFits(), which totals the lines,
 * while setGeometry() walks the same lines to move the items. The height reported for a width
 * therefore agrees with where the lines land at that width.
 */
#include "Kit/Base/FlowLayout.hpp"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvex {

FlowLayout::FlowLayout(double spacing, std::optional<double> lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns the items, not the widgets they wrap, which belong to their parent widget.
    for (auto* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Null past the end is part of the contract: Qt walks a layout by raising the index until it
    // gets null.
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    auto* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    invalidate();
    // Ownership passes to the caller, as the destructor no longer sees the item.
    return item;
}

std::vector<QSizeF> FlowLayout::sizes() const {
    std::vector<QSizeF> sizes;
    // An empty item, such as a hidden widget's, keeps its slot at zero size, so indices into this
    // list match items_.
    for (auto* item : items_) sizes.emplace_back(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

std::vector<FlowLayout::Row> FlowLayout::arrange(double width, const std::vector<QSizeF>& sizes) const {
    std::vector<Row> rows;
    Row row;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = std::pair{sizes[i].width(), sizes[i].height()};
        // In a width of 100 with spacing 10, items 40, 40 and 30 wide give a line of 90, then 30
        // on the next, since 90 + 10 + 30 exceeds 100. The check for an empty line lets an
        // oversized item in without leaving a blank line before it.
        if (!row.items.empty() && row.width + spacing_ + w > width) {
            rows.push_back(row);
            row = {};
        }
        row.width = row.items.empty() ? w : row.width + spacing_ + w;
        row.height = std::max(row.height, h);
        row.items.push_back(int(i));
    }
    // The loop stores a line only when the next one starts, so the last is still pending here.
    if (!row.items.empty()) rows.push_back(row);
    return rows;
}

QSizeF FlowLayout::sizeThatFits(std::optional<double> width) const {
    const auto rows = arrange(width.value_or(std::numeric_limits<double>::infinity()), sizes());
    double widest = 0;
    double height = 0;
    for (const auto& row : rows) {
        widest = std::max(widest, row.width);
        height += row.height;
    }
    // One gap fewer than lines; without the check, zero lines would wrap the unsigned subtraction
    // to a huge number.
    if (!rows.empty()) height += double(rows.size() - 1) * lineGap();
    if (width) widest = std::min(widest, *width);
    return {widest, height};
}

int FlowLayout::heightForWidth(int width) const {
    const auto margins = contentsMargins();
    const double inner = width - margins.left() - margins.right();
    // Rounded up so that a fractional height is not cut off, then the margins are added back, as
    // the lines were measured inside them.
    return int(std::ceil(sizeThatFits(inner).height())) + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const {
    const auto margins = contentsMargins();
    const auto size = sizeThatFits(std::nullopt);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::minimumSize() const {
    // It wraps down to one item a line, and an item wider than the room overhangs it: any width will do, and the
    // height follows the width.
    const auto margins = contentsMargins();
    return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRectF area = QRectF(rect).marginsRemoved(QMarginsF(contentsMargins()));
    const auto measured = sizes();
    double y = area.top();
    for (const auto& row : arrange(area.width(), measured)) {
        double x = area.left();
        for (const int index : row.items) {
            const auto size = measured[std::size_t(index)];
            const QRectF place(x, y + (row.height - size.height()) / 2, size.width(), size.height());
            // Rounding happens only here, while x and y keep their fractions, so rounding errors
            // do not add up along a line.
            items_[std::size_t(index)]->setGeometry(place.toRect());
            x += size.width() + spacing_;
        }
        y += row.height + lineGap();
    }
}

}  // namespace tolvex
