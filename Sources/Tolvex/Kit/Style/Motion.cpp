#include "Kit/Style/Motion.hpp"

#include <QEasingCurve>
#include <QPointF>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace tolvex::kit {

namespace {

bool enabled = true;

// The platform's ease-out: a cubic Bézier through (0.58, 1).
const QEasingCurve& easeOutCurve() {
    static const QEasingCurve curve = [] {
        QEasingCurve bezier(QEasingCurve::BezierSpline);
        bezier.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return bezier;
    }();
    return curve;
}

double springAt(const Spring& spring, double t) {
    const double omega = 2 * std::numbers::pi / spring.response;
    const double decay = std::exp(-spring.damping * omega * t);
    if (spring.damping >= 1) return 1 - (1 + omega * t) * decay;
    const double damped = omega * std::sqrt(1 - spring.damping * spring.damping);
    return 1 - decay * (std::cos(damped * t) + spring.damping * omega / damped * std::sin(damped * t));
}

}  // namespace

bool animationsEnabled() { return enabled; }

void setAnimationsEnabled(bool on) { enabled = on; }

double duration(const Motion& motion) {
    if (const auto* ease = std::get_if<EaseOut>(&motion)) return ease->seconds;
    const auto& spring = std::get<Spring>(motion);
    const double omega = 2 * std::numbers::pi / spring.response;
    return std::log(1000.0) / (std::min(spring.damping, 1.0) * omega);
}

double progress(const Motion& motion, double seconds) {
    const double total = duration(motion);
    if (seconds >= total || total <= 0) return 1;
    if (seconds <= 0) return 0;
    if (std::holds_alternative<EaseOut>(motion)) return easeOutCurve().valueForProgress(seconds / total);
    return springAt(std::get<Spring>(motion), seconds);
}

QVariantAnimation* animate(QObject* owner, double from, double to, const Motion& motion,
                           std::function<void(double)> apply) {
    const double total = duration(motion);
    if (!enabled || total <= 0) {
        apply(to);
        return nullptr;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(total);
    animation->setDuration(static_cast<int>(std::lround(total * 1000)));
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [=](const QVariant& value) { apply(from + (to - from) * progress(motion, value.toDouble())); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

}  // namespace tolvex::kit
