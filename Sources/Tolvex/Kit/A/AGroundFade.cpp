/*
 * Repaints a copy of the ground over the content beneath, with an alpha that falls away from one
 * edge. Each paint renders the ground afresh into an image, masks that image with a gradient and
 * draws it, so nothing is kept between paints.
 */
#include "Kit/A/AGroundFade.hpp"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "Kit/A/ABackground.hpp"

namespace tolvex {

namespace {

// The backdrop that stands behind `widget`: a sibling of one of its ancestors, painted below them.
ABackground* backdropBehind(const QWidget* widget) {
    // Searches from the nearest ancestor outwards, so the closest visible backdrop wins; one that
    // contains the widget is passed over.
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        for (auto* backdrop : ancestor->findChildren<ABackground*>(Qt::FindDirectChildrenOnly)) {
            if (!backdrop->isAncestorOf(widget) && backdrop->isVisible()) return backdrop;
        }
    }
    return nullptr;
}

// The nearest ancestor that fills its ground, or the window.
const QWidget* filledAncestor(const QWidget* widget) {
    const QWidget* ancestor = widget->parentWidget();
    while (ancestor && !ancestor->autoFillBackground() && !ancestor->isWindow()) ancestor = ancestor->parentWidget();
    // Without a parent the widget's own palette is used, so the result is never null.
    return ancestor ? ancestor : widget;
}

}  // namespace

AGroundFade::AGroundFade(QWidget* parent, Edge edge) : QWidget(parent), edge_(edge) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QImage AGroundFade::ground() const {
    const double ratio = devicePixelRatioF();
    // Allocated in device pixels: 100 by 20 at a ratio of 2 gives 200 by 40, still painted in
    // logical coordinates.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    if (ABackground* backdrop = backdropBehind(this)) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // The widget's top left corner in the backdrop's coordinates: at (10, 50) over a backdrop
        // at (0, 30) it is (10, 20).
        const QPoint origin = mapTo(window(), QPoint()) - backdrop->mapTo(window(), QPoint());
        backdrop->render(&painter, QPoint(), QRegion(QRect(origin, size())), QWidget::DrawWindowBackground);
    } else {
        const QWidget* filled = filledAncestor(this);
        image.fill(filled->palette().color(filled->backgroundRole()));
    }
    return image;
}

void AGroundFade::paintEvent(QPaintEvent*) {
    if (height() <= 0 || width() <= 0) return;
    QImage faded = ground();
    {
        // Scales the ground's alpha by the gradient's and ignores the gradient's colour. The block
        // ends this painter before the image is drawn.
        QPainter mask(&faded);
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient alpha(0, 0, 0, height());
        alpha.setColorAt(edge_ == Edge::top ? 0 : 1, QColor(0, 0, 0, 255));
        alpha.setColorAt(edge_ == Edge::top ? 1 : 0, QColor(0, 0, 0, 0));
        mask.fillRect(rect(), alpha);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(), faded);
}

}  // namespace tolvex
