/*
 * Sets up a plain QScrollArea and hands it the content, which is then resized along with the
 * viewport.
 */
#include "Kit/Base/GroundScroll.hpp"

#include "Kit/Style/Look.hpp"

namespace tolvex::kit {

QScrollArea* groundScroll(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    followTokenPalette(scroll);
    scroll->setWidget(content);
    // Has to follow setWidget, which would turn the fill back on.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

}  // namespace tolvex::kit
