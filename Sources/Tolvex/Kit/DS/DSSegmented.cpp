/*
 * Lays out a row of buttons and draws one shared indicator beneath them. No copy of the selection
 * is kept here: painting, keys and accessibility ask chosenIndex each time. Mouse clicks and arrow
 * keys both end in clicked, which notes where the indicator is, has choose write the selection and
 * then starts the glide. The row paints the ground and the indicator, and its child buttons then
 * paint only their labels on top.
 */
#include "Kit/DS/DSSegmented.hpp"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/ThemeHub.hpp"

namespace tolvex {

namespace {

namespace m = kit::metrics;
using F = SkinField;

const m::DSMeasures& segmentMeasures(DSSize size) { return size == DSSize::sm ? m::dsSegmentSm : m::dsSegmentMd; }

// Position and size are interpolated apart, so the indicator changes width on its way between
// unequal segments. Progress is not clamped: from x 10 to x 50, 0.5 gives 30 and 1.1 gives 54,
// past the target.
QRectF between(const QRectF& from, const QRectF& to, double progress) {
    const auto at = [progress](double a, double b) { return a + (b - a) * progress; };
    return {at(from.x(), to.x()), at(from.y(), to.y()), at(from.width(), to.width()), at(from.height(), to.height())};
}

// One segment: its symbol and title, `fg` when chosen and `muted` otherwise, over the row's indicator.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(DSSegmentedBase* row, int index, const std::string& title, std::string icon)
        : QAbstractButton(row),
          row_(row),
          index_(index),
          title_(QString::fromStdString(title)),
          icon_(std::move(icon)) {
        // The row is the one stop for the keyboard, so a segment takes focus neither by Tab nor by
        // click.
        setFocusPolicy(Qt::NoFocus);
        kit::readAs(*this, "tolvex::DSSegment", kit::segmentReading([](const QWidget& widget) {
            const auto& segment = static_cast<const SegmentButton&>(widget);
            return segment.row_->isChosen(segment.index_);
        }));
        setAccessibleName(title_);
        setFont(kit::font(segmentMeasures(row->segmentSize()).font, kit::FontWeight::medium));
    }

    QSize sizeHint() const override {
        const auto& size = segmentMeasures(row_->segmentSize());
        const auto label = DSLabelStyle{size.spacing}.size(font(), icon_, title_);
        // The padding counts on both sides: a label 40 wide with a padding of 10 asks for 60.
        return QSizeF(label.width() + 2 * size.padding, size.height).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& size = segmentMeasures(row_->segmentSize());
        QPainter painter(this);
        painter.setFont(font());
        // The choice is looked up at paint time, so a label changes colour only when it is
        // repainted. An update of the row repaints the segments lying on it too.
        const QColor colour = kit::resolve(row_->isChosen(index_) ? F::fg : F::muted, this);
        DSLabelStyle{size.spacing}.paint(painter, QRectF(rect()).adjusted(size.padding, 0, -size.padding, 0),
                                         Qt::AlignHCenter, layoutDirection(), icon_, title_, colour);
    }

private:
    DSSegmentedBase* row_;
    int index_;
    QString title_;
    std::string icon_;
};

}  // namespace

// chosenIndex and choose are still pure virtual while this runs, and the derived class has not
// built its selection yet, so the body must not call them.
DSSegmentedBase::DSSegmentedBase(std::vector<Item> items, DSSize size, bool fullWidth, QWidget* parent)
    : QWidget(parent), size_(size), fullWidth_(fullWidth) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* segment = new SegmentButton(this, static_cast<int>(i), items[i].title, items[i].icon);
        uiAnchor(segment, "segment:" + items[i].title);
        kit::setToolTip(segment, items[i].help);
        // The index is captured by value and stands for the item's place in the list, the same
        // number choose receives.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { clicked(static_cast<int>(i)); });
        segments_.push_back(segment);
    }
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
    // The padding follows the skin.
    connect(&ThemeHub::shared(), &ThemeHub::skinChanged, this, &DSSegmentedBase::placeSegments);
}

QSize DSSegmentedBase::sizeHint() const {
    const double padding = m::dsSegmentedPadding();
    double width = 0;
    for (const auto* segment : segments_) width += segment->sizeHint().width();
    // Segments of 50, 60 and 40 with a padding of 2 give a width of 154.
    return QSizeF(width + 2 * padding, segmentMeasures(size_).height + 2 * padding).toSize();
}

// A full-width row shares out whatever width it gets, so it may shrink freely; otherwise the
// segments need their own widths.
QSize DSSegmentedBase::minimumSizeHint() const { return fullWidth_ ? QSize(0, sizeHint().height()) : sizeHint(); }

// An index out of range throws std::out_of_range through at(), so callers check for -1 first.
QAbstractButton* DSSegmentedBase::segment(int index) const { return segments_.at(static_cast<std::size_t>(index)); }

QRectF DSSegmentedBase::segmentFrame(int index) const { return QRectF(segment(index)->geometry()); }

std::optional<QRectF> DSSegmentedBase::indicatorRect() const {
    const int chosen = chosenIndex();
    if (chosen < 0) return std::nullopt;
    // The target is read from the segment's present geometry, so a resize in mid-glide still ends
    // in the right place. Only the starting rectangle is fixed.
    if (glide_) return between(glideFrom_, segmentFrame(chosen), glideProgress_);
    return segmentFrame(chosen);
}

void DSSegmentedBase::clicked(int index) {
    // This must be read before the glide stops and before choose runs, since it depends on both
    // the animation and the current choice. In mid-glide it gives the point reached, from which
    // the next glide starts.
    const auto from = indicatorRect();
    if (glide_) glide_->stop();
    const int was = chosenIndex();
    choose(index);
    // A reader hears the segment left and the one chosen.
    if (const int now = chosenIndex(); now != was) {
        if (was >= 0) kit::announceChecked(segment(was));
        if (now >= 0) kit::announceChecked(segment(now));
    }
    // The indicator glides from where it is to the new segment; with none shown before it just appears.
    if (from) {
        glideFrom_ = *from;
        glide_ = kit::animate(this, 0, 1, kit::Spring{m::dsSegmentedResponse, m::dsSegmentedDamping},
                              [this](double progress) {
                                  glideProgress_ = progress;
                                  update();
                              });
    }
    update();
}

void DSSegmentedBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) return QWidget::keyPressEvent(event);
    // The segments run from the leading edge: on screen, Right goes back in a right-to-left row.
    const bool towardsEnd = (event->key() == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight);
    const int chosen = chosenIndex();
    // With nothing chosen either arrow picks the first segment. Otherwise, with segment 1 chosen,
    // Right leads to 2 in a left-to-right row and to 0 in a right-to-left one.
    const int next = chosen < 0 ? 0 : chosen + (towardsEnd ? 1 : -1);
    // The ends do not wrap: a step past the first or last segment leaves the choice alone.
    if (next >= 0 && next < static_cast<int>(segments_.size())) clicked(next);
}

void DSSegmentedBase::resizeEvent(QResizeEvent*) { placeSegments(); }

void DSSegmentedBase::placeSegments() {
    const double padding = m::dsSegmentedPadding();
    const double height = segmentMeasures(size_).height;
    // Used only for a full-width row; the check for an empty row avoids a division by zero.
    const double share = segments_.empty() ? 0 : (width() - 2 * padding) / static_cast<double>(segments_.size());
    double x = padding;
    for (auto* segment : segments_) {
        const double width = fullWidth_ ? share : segment->sizeHint().width();
        const int left = static_cast<int>(std::lround(x));
        // Both edges are rounded from the running position and the width is their difference, so
        // neighbours meet without gaps or overlaps. With a padding of 2 and a share of 33.4 the
        // edges 2, 35.4, 68.8 and 102.2 become 2, 35, 69 and 102, giving widths of 33, 34 and 33.
        segment->setGeometry(left, static_cast<int>(padding), static_cast<int>(std::lround(x + width)) - left,
                             static_cast<int>(height));
        x += width;
    }
    if (layoutDirection() == Qt::RightToLeft) {
        // QRect::right() is the last pixel inside, one less than the edge, hence the extra 1. In a
        // row 100 wide, a segment at 2 with width 33 has right() 34 and moves to 65, so it ends at
        // 98.
        for (auto* segment : segments_) segment->move(width() - segment->geometry().right() - 1, segment->y());
    }
    update();
}

void DSSegmentedBase::paintEvent(QPaintEvent*) {
    const Skin skin = Skins::current();
    const bool graphite = skin == Skin::graphite;
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };
    QPainter painter(this);
    RoundedGround::paint(painter, QRectF(rect()), colour(F::sunken), colour(DynColor(F::line).opacity(0.7)),
                         m::dsRadius(6), 1);
    kit::paintFocusRing(painter, this, QRectF(rect()), m::dsRadius(6));
    const auto indicator = indicatorRect();
    if (!indicator) return;
    const double radius = m::dsRadius(4);
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(graphite ? 0.08f : 0.12f);
    // The shadow goes down before the indicator, which then covers its inner part.
    kit::paintSoftShadow(painter, *indicator, radius, shadow, graphite ? 1 : 3, QPointF(0, 1));
    RoundedGround::paint(painter, *indicator, colour(F::elevated), colour(DynColor(F::line).opacity(0.6)), radius, 1);
}

}  // namespace tolvex
