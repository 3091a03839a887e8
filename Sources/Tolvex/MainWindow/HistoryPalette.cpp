#include "MainWindow/HistoryPalette.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "State/AppState.hpp"

namespace tolvex {

HistoryPalette::HistoryPalette(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    kit::followTheme(this);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName("ws.palette");
}

QRect HistoryPalette::card() const {
    const int cardWidth = std::min(560, width() - 48);
    return {(width() - cardWidth) / 2, 80, cardWidth, std::min(360, height() - 120)};
}

void HistoryPalette::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 60));
    kit::fillRounded(painter, QRectF(card()), 14, kit::resolve(A::surface, this));
}

void HistoryPalette::mousePressEvent(QMouseEvent* event) {
    if (!card().contains(event->position().toPoint())) state_.workspace().setPaletteOpen(false);
}

void HistoryPalette::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        state_.workspace().setPaletteOpen(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tolvex
