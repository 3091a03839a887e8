#include "Kit/Style/RoundedGround.hpp"

#include <QEvent>
#include <QPainter>

#include <functional>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

// Paints under a widget's own painting: it runs on the widget's paint event before the widget does.
class Underlay : public QObject {
public:
    using Painter = std::function<void(QPainter&, QWidget&)>;

    Underlay(QWidget* view, Painter paint) : QObject(view), paint_(std::move(paint)) {
        view->installEventFilter(this);
        kit::followTheme(view);
        view->update();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent()) {
            auto& view = static_cast<QWidget&>(*watched);
            QPainter painter(&view);
            paint_(painter, view);
        }
        return false;
    }

private:
    Painter paint_;
};

}  // namespace

RoundedGround::RoundedGround(DynColor fill, std::optional<DynColor> border, double radius, double lineWidth,
                             QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius), lineWidth_(lineWidth) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::followTheme(this);
}

void RoundedGround::paint(QPainter& painter, const QRectF& rect, const QColor& fill,
                          const std::optional<QColor>& border, double radius, double lineWidth) {
    kit::fillRounded(painter, rect, radius, fill);
    if (border) kit::strokeRounded(painter, rect, radius, *border, lineWidth);
}

void RoundedGround::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    std::optional<QColor> border;
    if (border_) border = kit::resolve(*border_, this);
    paint(painter, QRectF(rect()), kit::resolve(fill_, this), border, radius_, lineWidth_);
}

namespace kit {

void bordered(QWidget* view, DynColor fill, double radius, DynColor border) {
    new Underlay(view, [=](QPainter& painter, QWidget& widget) {
        RoundedGround::paint(painter, QRectF(widget.rect()), resolve(fill, &widget), resolve(border, &widget), radius,
                             metrics::borderedLineWidth);
    });
}

void pill(QWidget* view, DynColor fill, DynColor border) {
    new Underlay(view, [=](QPainter& painter, QWidget& widget) {
        const QRectF rect(widget.rect());
        RoundedGround::paint(painter, rect, resolve(fill, &widget), resolve(border, &widget), rect.height() * 0.5,
                             metrics::pillLineWidth);
    });
}

}  // namespace kit

}  // namespace tolvex
