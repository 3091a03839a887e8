#pragma once

#include <functional>
#include <variant>

class QObject;
class QVariantAnimation;

// The kit's animations: an ease-out over a time, or a spring of a response and a damping fraction. With animations
// off (tests, snapshots) every change is immediate.
namespace tolvex::kit {

bool animationsEnabled();
void setAnimationsEnabled(bool enabled);

struct EaseOut {
    double seconds = 0;
};
struct Spring {
    double response = 0;  // seconds of one undamped oscillation
    double damping = 1;   // fraction of critical damping
};
using Motion = std::variant<EaseOut, Spring>;

// How long the motion runs: the ease-out's time, a spring until it is within 0.1 % of its target.
double duration(const Motion& motion);
// How far the motion is at `seconds` after its start: 0 at the start, 1 at the end (a spring may pass 1 between).
double progress(const Motion& motion, double seconds);

// Moves a number from `from` to `to`, calling `apply` with each value; the animation lives on `owner` and is
// returned so a caller can stop it. With animations off, `apply(to)` runs at once and none is returned.
QVariantAnimation* animate(QObject* owner, double from, double to, const Motion& motion,
                           std::function<void(double)> apply);

}  // namespace tolvex::kit
