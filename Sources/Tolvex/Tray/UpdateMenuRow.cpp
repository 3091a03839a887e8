/*
 * Shows an action of the status menu as a widget that draws itself. The menu asks createWidget()
 * for the row, which reads title and enabled state from the action whenever it is measured or
 * painted, and a mouse release on it triggers the action.
 */
#include "Tray/UpdateMenuRow.hpp"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include "Kit/Style/Look.hpp"

namespace tolvex {

namespace {

// The row as the menu shows it: the style's item, with the action's title in green over it.
class UpdateRowWidget : public QWidget {
public:
    UpdateRowWidget(QAction* action, QWidget* parent) : QWidget(parent), action_(action) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        kit::followTheme(this);
        // A new title can change the width as well as the picture, so the row asks for both a new
        // layout and a repaint.
        connect(action_, &QAction::changed, this, [this] {
            updateGeometry();
            update();
        });
    }

    QSize sizeHint() const override {
        QStyleOptionMenuItem item = option();
        const QSize text = fontMetrics().size(Qt::TextSingleLine, item.text);
        return style()->sizeFromContents(QStyle::CT_MenuItem, &item, text, this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionMenuItem item = option();
        // The style draws only the item's background and highlight; with the text left in, the
        // title would appear twice.
        item.text.clear();
        QPainter painter(this);
        style()->drawControl(QStyle::CE_MenuItem, &item, &painter, this);
        // The style's own text margin: where it would write the title.
        const int frame = style()->pixelMetric(QStyle::PM_MenuHMargin, &item, this);
        // With a margin of 2 and no icon column the title starts at 2 + 0 + 4 = 6 and ends 2
        // before the right edge.
        const QRect text = rect().adjusted(frame + item.maxIconWidth + 4, 0, -frame, 0);
        painter.setPen(kit::resolve(UpdateMenuRow::green, this));
        painter.setFont(font());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, action_->text());
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the row and released elsewhere does nothing.
        if (!rect().contains(event->position().toPoint()) || !action_->isEnabled()) return;
        if (auto* menu = qobject_cast<QMenu*>(parentWidget())) menu->close();
        action_->trigger();
    }

    // The highlight follows underMouse() in option(), so entering and leaving must repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QStyleOptionMenuItem option() const {
        QStyleOptionMenuItem item;
        item.initFrom(this);
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.text = action_->text();
        item.font = font();
        item.maxIconWidth = 0;
        item.checkType = QStyleOptionMenuItem::NotCheckable;
        if (underMouse() && action_->isEnabled()) item.state |= QStyle::State_Selected;
        if (!action_->isEnabled()) item.state &= ~QStyle::State_Enabled;
        return item;
    }

    QAction* action_;
};

}  // namespace

UpdateMenuRow::UpdateMenuRow(QObject* parent) : QWidgetAction(parent) {}

QWidget* UpdateMenuRow::createWidget(QWidget* parent) {
    auto* row = new UpdateRowWidget(this, parent);
    row->setFont(QApplication::font("QMenu"));
    return row;
}

}  // namespace tolvex
