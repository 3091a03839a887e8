#include "Onboarding/WelcomeStepDot.hpp"

#include <QPainter>

#include "Kit/A/AIcon.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

WelcomeStepDot::WelcomeStepDot(int number, bool done, bool current) : number_(number), done_(done), current_(current) {
    setFixedSize(22, 22);
    if (done) {
        auto* check = new AIcon("check", 13, 2.2, this);
        check->setGeometry(
            QRect(QPoint(0, 0), check->sizeHint())
                .translated((22 - check->sizeHint().width()) / 2, (22 - check->sizeHint().height()) / 2));
        kit::setForeground(check, A::onAccent);
    }
    kit::followTheme(this);
}

void WelcomeStepDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::resolve(done_ || current_ ? A::accent : A::soft2, this));
    painter.drawEllipse(QRectF(rect()));
    if (done_) return;
    painter.setFont(kit::font(12, kit::FontWeight::semibold));
    painter.setPen(kit::resolve(current_ ? A::onAccent : A::muted, this));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
}

}  // namespace tolvex
