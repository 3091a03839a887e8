#pragma once

#include <QWidgetAction>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// The status menu's update row: its title in the menu's font, drawn in green, since a new version is good news. A
// click runs the action and closes the menu. Main thread only.
class UpdateMenuRow : public QWidgetAction {
public:
    explicit UpdateMenuRow(QObject* parent);

    // Green of the dark appearance, else of the light one.
    static constexpr DynColor green{SkinTone{.light = 0x087355, .dark = 0x34D399}};

protected:
    QWidget* createWidget(QWidget* parent) override;
};

}  // namespace tolvex
