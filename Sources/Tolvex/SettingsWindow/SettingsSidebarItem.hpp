#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// One row of the settings window's sidebar: the tab's tile, its title and, when the tab needs attention, a dot.
// Its shape follows the current skin: a capsule with a soft shadow when active in aurora, a rounded row with a
// solid tile in indigo, a bordered row with a bare symbol in graphite. Found by the name "sidebar:<title>".
class SettingsSidebarItem : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        std::string title;
        std::string icon;
        DynColor tint;
        bool active = false;
        bool badge = false;
    };

    SettingsSidebarItem(Look look, std::function<void()> action, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    bool hover() const { return hover_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintTile(QPainter& painter, const QRectF& tile, const QColor& text) const;
    QRectF titleRect(double width) const;

    Look look_;
    bool hover_ = false;
};

}  // namespace tolvex
