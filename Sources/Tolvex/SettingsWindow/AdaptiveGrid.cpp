#include "SettingsWindow/AdaptiveGrid.hpp"

#include <QWidget>

#include <algorithm>

namespace tolvex {

AdaptiveGrid::AdaptiveGrid(int minColumn, int gap, QWidget* parent)
    : QLayout(parent), minColumn_(minColumn), gap_(gap) {
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGrid::~AdaptiveGrid() {
    for (auto* item : items_) delete item;
}

int AdaptiveGrid::columns(int width) const { return std::max(1, (width + gap_) / (minColumn_ + gap_)); }

void AdaptiveGrid::addItem(QLayoutItem* item) {
    items_.push_back(item);
    invalidate();
}

QLayoutItem* AdaptiveGrid::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* AdaptiveGrid::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    auto* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

int AdaptiveGrid::arrange(const QRect& area, bool place) const {
    const int across = columns(area.width());
    const int width = std::max(0, (area.width() - gap_ * (across - 1)) / across);
    const auto heightOf = [width](QLayoutItem* item) {
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    };
    int y = area.top();
    for (std::size_t first = 0; first < items_.size(); first += std::size_t(across)) {
        const std::size_t end = std::min(items_.size(), first + std::size_t(across));
        int tallest = 0;
        for (std::size_t i = first; i < end; ++i) tallest = std::max(tallest, heightOf(items_[i]));
        if (place) {
            for (std::size_t i = first; i < end; ++i) {
                const int x = area.left() + int(i - first) * (width + gap_);
                items_[i]->setGeometry(QRect(x, y, width, heightOf(items_[i])));
            }
        }
        y += tallest + (end < items_.size() ? gap_ : 0);
    }
    return y - area.top();
}

int AdaptiveGrid::heightForWidth(int width) const {
    const auto margins = contentsMargins();
    return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

QSize AdaptiveGrid::sizeHint() const {
    const auto margins = contentsMargins();
    const int width = minColumn_ + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize AdaptiveGrid::minimumSize() const {
    const auto margins = contentsMargins();
    return {minColumn_ + margins.left() + margins.right(), 0};
}

void AdaptiveGrid::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect.marginsRemoved(contentsMargins()), true);
}

}  // namespace tolvex
