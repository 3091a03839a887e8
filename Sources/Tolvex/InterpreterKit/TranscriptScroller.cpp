/*
 * Moves a scroll area's vertical bar to a row or to the end, in one jump or in timed steps. Both
 * ways work out the offset from the positions the list has reported; a timed scroll does so again
 * at every step, so it lands correctly even if rows shift on the way.
 */
#include "InterpreterKit/TranscriptScroller.hpp"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tolvex {

namespace {

// Held weakly, so being current does not keep a scroller alive.
std::weak_ptr<TranscriptScroller>& currentScroller() {
    static std::weak_ptr<TranscriptScroller> scroller;
    return scroller;
}

// Eases in and out cubically: slow at both ends, fastest half-way.
double eased(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }

}  // namespace

TranscriptScroller::TranscriptScroller(const Clock& clock) : clock_(clock) {
    timer_.setTimerType(Qt::PreciseTimer);
    // Whole milliseconds: 1000 / 120 gives 8. Progress is taken from the clock, so the interval
    // affects smoothness and not the duration.
    timer_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(1)) / tickHz);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

std::shared_ptr<TranscriptScroller> TranscriptScroller::current() { return currentScroller().lock(); }

void TranscriptScroller::setCurrent(const std::shared_ptr<TranscriptScroller>& scroller) {
    currentScroller() = scroller;
}

// The top offset that shows the target, held inside the content; 0 when the content is shorter than the view.
std::optional<double> TranscriptScroller::targetOffset(const Target& target) const {
    if (!scrollView || !scrollView->widget()) return std::nullopt;
    const double visible = scrollView->viewport()->height();
    double raw = 0;
    if (const auto* row = std::get_if<Row>(&target)) {
        const auto found = rowY.find(row->id);
        if (found == rowY.end()) return std::nullopt;
        // A row at 900 wanted at 0.25 of a view 400 high gives 900 - 100 = 800.
        raw = found->second - row->at * visible;
    } else {
        if (!endY) return std::nullopt;
        raw = *endY + 1 - visible;
    }
    const double limit = scrollView->widget()->height() - visible;
    // The negative case is taken first because clamp needs its upper bound to be no lower than 0.
    return limit < 0 ? 0 : std::clamp(raw, 0.0, limit);
}

void TranscriptScroller::moveTo(double offset) { scrollView->verticalScrollBar()->setValue(int(std::lround(offset))); }

bool TranscriptScroller::scroll(const Target& target, double duration) {
    // Resolved before the timer is touched, so a request that fails leaves a running scroll going.
    const std::optional<double> offset = targetOffset(target);
    if (!offset) return false;
    const double from = scrollView->verticalScrollBar()->value();
    timer_.stop();
    animation_.reset();
    if (duration <= 0) {
        moveTo(*offset);
        return true;
    }
    animation_ = Animation{target, from, clock_.now(), duration};
    timer_.start();
    return true;
}

void TranscriptScroller::tick() {
    if (!animation_) return;
    const double t = std::chrono::duration<double>(clock_.now() - animation_->start).count() / animation_->duration;
    const bool last = t >= 1;
    const std::optional<double> offset = targetOffset(animation_->target);
    // From 100 to 500, a quarter of the time gives 4 * 0.25³ = 0.0625, so 125; half-way gives 300.
    // The last step uses exactly 1 to land on the target.
    if (offset) moveTo(animation_->from + (last ? 1 : eased(t)) * (*offset - animation_->from));
    // A scroll area gone while scrolling ends the scroll.
    if (last || !offset) {
        animation_.reset();
        timer_.stop();
    }
}

std::optional<double> TranscriptScroller::visibleTop(std::int64_t id) const {
    const auto found = rowY.find(id);
    if (found == rowY.end() || !scrollView) return std::nullopt;
    return found->second - scrollView->verticalScrollBar()->value();
}

}  // namespace tolvex
