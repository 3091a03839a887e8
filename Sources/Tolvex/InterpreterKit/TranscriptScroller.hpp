#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "Concurrency/Clock.hpp"

namespace tolvex {

// Scrolls the interpreter's transcript: the list writes where each row and its end lie in the scrolled content,
// and asks for a row at a fraction of the visible height, or for the end at the bottom edge, at once or with an
// eased scroll that follows rows moving meanwhile. Main thread only.
class TranscriptScroller {
public:
    // Put the row's top `at` times the visible height below the top of the visible area.
    struct Row {
        std::int64_t id = 0;
        double at = 0;
    };
    // Put the end marker at the bottom edge of the visible area.
    struct End {};
    using Target = std::variant<Row, End>;

    static constexpr int tickHz = 120;

    // `clock` times the eased scrolls and must outlive the scroller.
    explicit TranscriptScroller(const Clock& clock = Clock::real());
    TranscriptScroller(const TranscriptScroller&) = delete;
    TranscriptScroller& operator=(const TranscriptScroller&) = delete;

    // The scroll area around the transcript; none until the transcript gives it.
    QPointer<QScrollArea> scrollView;
    // Top of each reported row and of the end marker, in the content's coordinates (0 at its top, down positive).
    std::map<std::int64_t, double> rowY;
    std::optional<double> endY;

    // True when the scroll was done or started; false when there is nothing to scroll to (no scroll area or
    // content, a row never reported, no end yet). `duration` in seconds; 0 or less scrolls at once. A new scroll
    // replaces a running one and starts where it left the view.
    bool scroll(const Target& target, double duration);
    // The row's top relative to the top of the visible area (above it negative); none for a row never reported or
    // without a scroll area.
    std::optional<double> visibleTop(std::int64_t id) const;

    // The running eased scroll's timer, none while idle.
    const QTimer* timer() const { return timer_.isActive() ? &timer_ : nullptr; }
    // One step of the eased scroll; its timer calls it 120 times a second.
    void tick();

    // The scroller that most recently was given its scroll area; only the self-check reads it.
    static std::shared_ptr<TranscriptScroller> current();
    static void setCurrent(const std::shared_ptr<TranscriptScroller>& scroller);

private:
    struct Animation {
        Target target;
        double from = 0;
        Clock::Instant start;
        double duration = 0;
    };

    std::optional<double> targetOffset(const Target& target) const;
    void moveTo(double offset);

    const Clock& clock_;
    QTimer timer_;
    std::optional<Animation> animation_;
};

}  // namespace tolvex
