#include "Kit/Base/OnDemandColumn.hpp"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tolvex::kit {

OnDemandColumn::OnDemandColumn(QScrollArea& scroll, QMargins margins)
    : scroll_(scroll), viewport_(scroll.viewport()), margins_(margins), tops_{margins.top()} {
    scroll.setWidget(this);
    viewport_->installEventFilter(this);
    connect(scroll.verticalScrollBar(), &QScrollBar::valueChanged, this, &OnDemandColumn::place);
}

void OnDemandColumn::setItems(std::vector<int> kinds, Make make) {
    for (const auto& [index, widget] : made_) drop(widget);
    made_.clear();
    heights_.clear();
    kinds_ = std::move(kinds);
    make_ = std::move(make);
    measure();
    place();
}

QSize OnDemandColumn::sizeHint() const { return {margins_.left() + margins_.right(), tops_.back()}; }

void OnDemandColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (const auto& [index, widget] : made_) setPlace(index, widget);
    place();
}

bool OnDemandColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

QWidget* OnDemandColumn::make(std::size_t index) {
    QWidget* widget = make_(index, this);
    const int kind = kinds_[index];
    if (!heights_.contains(kind)) heights_[kind] = widget->sizeHint().height();
    if (index + 1 < tops_.size()) setPlace(index, widget);
    widget->show();
    made_[index] = widget;
    return widget;
}

// The first item of each kind gives the kind its height; the items' places follow from them.
void OnDemandColumn::measure() {
    tops_.assign(1, margins_.top());
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        if (!heights_.contains(kinds_[i])) make(i);
    tops_.reserve(kinds_.size() + 1);
    for (const int kind : kinds_) tops_.push_back(tops_.back() + heights_[kind]);
    for (const auto& [index, widget] : made_) setPlace(index, widget);
    setMinimumHeight(tops_.back() + margins_.bottom());
    updateGeometry();
}

void OnDemandColumn::setPlace(std::size_t index, QWidget* widget) {
    widget->setGeometry(margins_.left(), tops_[index], std::max(0, width() - margins_.left() - margins_.right()),
                        tops_[index + 1] - tops_[index]);
}

// Makes the items near the view and drops those far from it, keeping the one that holds the keyboard focus.
void OnDemandColumn::place() {
    if (kinds_.empty()) return;
    const int view = viewport_->height();
    const int margin = std::max(view, 600);
    const int top = scroll_.verticalScrollBar()->value() - margin;
    const int bottom = scroll_.verticalScrollBar()->value() + view + margin;
    const auto first = std::size_t(
        std::max<std::ptrdiff_t>(0, std::upper_bound(tops_.begin(), tops_.end() - 1, top) - tops_.begin() - 1));
    const auto last = std::size_t(std::lower_bound(tops_.begin(), tops_.end() - 1, bottom) - tops_.begin());
    const QWidget* focus = QApplication::focusWidget();
    for (auto it = made_.begin(); it != made_.end();) {
        const bool near = it->first >= first && it->first < last;
        const bool focused = focus && (focus == it->second || it->second->isAncestorOf(focus));
        if (near || focused) {
            ++it;
            continue;
        }
        drop(it->second);
        it = made_.erase(it);
    }
    bool madeAny = false;
    for (std::size_t i = first; i < std::min(last, kinds_.size()); ++i) {
        if (made_.contains(i)) continue;
        make(i);
        madeAny = true;
    }
    if (madeAny) order();
}

// A dropped widget leaves the column at once and is deleted a turn later: the event that scrolled may still be on
// its way through it.
void OnDemandColumn::drop(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Children and the focus chain in item order: Tab walks the list down, a screen reader reads it in order.
void OnDemandColumn::order() {
    QWidget* previous = nullptr;
    for (const auto& [index, widget] : made_) {
        widget->raise();
        if (previous) setTabOrder(previous, widget);
        previous = widget;
    }
}

}  // namespace tolvex::kit
