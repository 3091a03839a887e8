/*
 * Draws a capsule button with an icon and, unless compact, a caret, and opens a menu of the
 * interpreter's views. A click goes to open, which lists the kinds with the current one marked,
 * and the choice comes back through pick, which switches the view. Size and painting share the
 * same measures, so they must change together.
 */
#include "InterpreterPage/InterpreterViewMenu.hpp"

#include <QPainter>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/PopUpMenu.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

namespace {

constexpr double caretSize = 10;
constexpr double iconWeight = 1.8;
const QString caret = QStringLiteral("▾");

}  // namespace

InterpreterViewMenu::InterpreterViewMenu(const KitContext& kit, SettingsState& settings, ServiceLinks& links,
                                         WorkspaceRoute& workspace, InterpreterViews::Kind current, std::string icon,
                                         bool compact, std::optional<std::function<void()>> toWindow,
                                         const std::string& anchorName, QWidget* parent)
    : QAbstractButton(parent),
      kit_(kit),
      settings_(settings),
      links_(links),
      workspace_(workspace),
      current_(current),
      icon_(std::move(icon)),
      compact_(compact),
      toWindow_(std::move(toWindow)),
      anchor_(this) {
    const std::string label = kit.t()("ws.viewLabel");
    kit::setToolTip(this, label);
    setAccessibleName(QString::fromStdString(label));
    // The button's font is the caret's font, so sizeHint measures the caret exactly as paintEvent
    // draws it.
    setFont(kit::font(caretSize));
    setCursor(Qt::PointingHandCursor);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
    uiAnchor(this, anchorName);
    connect(this, &QAbstractButton::clicked, this, &InterpreterViewMenu::open);
}

void InterpreterViewMenu::open() {
    // Without a view to open over, the click does nothing.
    QWidget* over = anchor_.view();
    if (!over) return;
    std::vector<DSOption<InterpreterViews::Kind>> options;
    for (const auto kind : InterpreterViews::allKinds)
        options.push_back(DSOption<InterpreterViews::Kind>::item(kind, kit_.t()(InterpreterViews::titleKey(kind)), true,
                                                                 InterpreterViews::menuIcon(kind)));
    // The menu's callback may run after the button is gone; the guarded pointer then turns the
    // choice into nothing.
    popUpMenu<InterpreterViews::Kind>(over, options, current_, [self = QPointer(this)](InterpreterViews::Kind kind) {
        if (self) self->pick(kind);
    });
}

void InterpreterViewMenu::pick(InterpreterViews::Kind kind) {
    // Only the presence of the handler is tested, so a caller that passes one must pass a callable
    // function. It replaces the usual switch, and only for the main window.
    if (kind == InterpreterViews::Kind::window && toWindow_) return (*toWindow_)();
    InterpreterViews::show(kind, settings_, links_, workspace_);
}

QSize InterpreterViewMenu::sizeHint() const {
    // Padding on both sides plus the icon; the gap and the caret count only in the full form. The
    // sum is rounded up, so 26.3 becomes 27 and nothing is cut off.
    double width = 2 * sidePadding() + iconSide;
    if (!compact_) width += spacing + fontMetrics().horizontalAdvance(caret);
    return {int(std::ceil(width)), int(capsuleHeight)};
}

// The corners outside the capsule are not part of the button, so clicks there are ignored.
bool InterpreterViewMenu::hitButton(const QPoint& position) const {
    return kit::roundedPath(rect(), kit::metrics::capsule).contains(position);
}

void InterpreterViewMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, rect(), kit::metrics::capsule, kit::resolve(A::soft, this));
    const QColor colour = kit::resolve(A::fg, this);
    // Content width without padding. If a layout makes the button 10 wider than its hint, the left
    // edge moves in by 5 and the content stays centred.
    const double content = sizeHint().width() - 2 * sidePadding();
    const double left = (width() - content) / 2;
    kit::Symbols::paint(painter, QRectF(left, (height() - iconSide) / 2, iconSide, iconSide), icon_, iconWeight,
                        colour);
    if (!compact_) {
        painter.setPen(colour);
        // The rectangle is wider than needed; with left alignment only its starting point places
        // the caret.
        painter.drawText(QRectF(left + iconSide + spacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         caret);
    }
    kit::paintFocusRing(painter, this, rect(), kit::metrics::capsule);
}

}  // namespace tolvex
