/*
 * Puts the toolbar and the lines into one ground widget and paints the rounded panel behind them.
 * The ground fills the view through a layout, while the resize grip lies outside that layout, on
 * top of it, and is placed by hand at each resize. Painting reads the settings, the skin and the
 * window's translucency afresh each time, so a change of settings or skin needs only an update().
 * The pacing starts at the observed clock's present time and is handed to the lines.
 */
#include "Teleprompter/TeleprompterView.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Base/ResizeGrip.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Base/WindowDrag.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"
#include "Teleprompter/TeleprompterFocus.hpp"
#include "Teleprompter/TeleprompterLines.hpp"
#include "Teleprompter/TeleprompterToolbar.hpp"

namespace tolvex {

namespace {

constexpr double groundRadius = 22;
constexpr double graphiteRadius = 10;
// A trace of white keeps even a fully clear ground a place that takes presses.
constexpr double pressableWhite = 0.01;

}  // namespace

TeleprompterView::TeleprompterView(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                                   ServiceLinks& links, WorkspaceRoute& workspace, const InterpreterObserved& observed,
                                   InterpreterCommands& commands, InterpreterSpeech& speech,
                                   std::function<void()> fullWindow, QWidget* parent)
    : QWidget(parent), ui_(ui), settings_(settings), pacing_(observed.clock().now()) {
    // The ground: everything on it that does not take a press itself moves the panel.
    auto* ground = uiAnchor(new QWidget(this), "tp.ground");
    new WindowDrag(*ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new TeleprompterToolbar(ui, settings, models, links, workspace, observed, commands, speech,
                                       std::move(fullWindow), ground);
    lines_ = new TeleprompterLines(ui, settings, observed, speech, pacing_, ground);
    column->addWidget(toolbar_);
    column->addWidget(lines_, 1);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(ground);

    grip_ = new ResizeGrip({.fixed = ResizeGrip::Corner::topLeft,
                            .floor = floor,
                            .mark = ResizeGrip::Mark::diagonals,
                            .side = gripSide,
                            .anchor = "tp.grip"},
                           nullptr, this);
    // The grip and the ground are siblings that overlap in the corner; the grip has to be on top,
    // or the ground would take its presses and move the panel instead.
    grip_->raise();
    kit::setForeground(this, SkinColors::current().fg);
    kit::followTheme(this);
    settings.version.onChange(this, qOverload<>(&QWidget::update));
    ui.skin.onChange(this, qOverload<>(&QWidget::update));
}

bool TeleprompterView::seeThrough(const QWidget& inside) {
    // For a widget that is not yet inside a window, window() is its topmost ancestor or the widget
    // itself, so the answer counts only once the widget is in place.
    return inside.window()->testAttribute(Qt::WA_TranslucentBackground);
}

double TeleprompterView::cornerRadius(Skin skin) { return skin == Skin::graphite ? graphiteRadius : groundRadius; }

double TeleprompterView::cornerRadius() const { return cornerRadius(ui_.skin()); }

void TeleprompterView::resizeEvent(QResizeEvent*) {
    // Bottom right whatever the interface's direction.
    const int inset = gripSide + gripPadding;
    // In a view of 760 by 210 the inset is 22 + 2 = 24, so the grip goes to (736, 186) and leaves
    // 2 pixels free on both sides.
    grip_->move(width() - inset, height() - inset);
}

void TeleprompterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a compositor nothing shows through the window: the ground is whole.
    const bool seeThrough = TeleprompterView::seeThrough(*this);
    const double opacity = TeleprompterFocus::opacity(settings_.store());
    const SkinColors& skin = SkinColors::current();
    const QRectF area(rect());
    const QPainterPath shape = kit::roundedPath(area, cornerRadius());
    painter.setClipPath(shape);
    QColor fill = kit::resolve(ui_.skin() == Skin::aurora ? skin.glassTint : skin.surface, this);
    // The chosen opacity scales the skin colour's own alpha rather than replacing it: a tint at
    // 0.8 with an opacity of 0.5 is painted at 0.4.
    fill.setAlphaF(seeThrough ? float(fill.alphaF() * opacity) : 1.0F);
    painter.fillPath(shape, fill);
    QColor white(Qt::white);
    white.setAlphaF(float(pressableWhite));
    painter.fillPath(shape, white);
    painter.setClipping(false);
    QColor border = kit::resolve(skin.line, this);
    border.setAlphaF(float(border.alphaF() * TeleprompterFocus::borderOpacity(opacity)));
    kit::strokeRounded(painter, area.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius() - 0.5, border, 1);
}

}  // namespace tolvex
