#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>
#include <vector>

#include "Kit/Popups/AMenuEntry.hpp"
#include "Kit/Popups/MenuAnchor.hpp"

namespace tolvex {

// A button that opens a menu in the popup list: its entries are built at each press, so they show the caller's
// state of that moment. It has no look of its own: it shows the caller's label widget, which the caller styles.
class AMenu : public QAbstractButton {
    Q_OBJECT

public:
    AMenu(std::function<std::vector<AMenuEntry>()> entries, QWidget* label, std::optional<double> minWidth = {},
          QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void open();

    std::function<std::vector<AMenuEntry>()> entries_;
    std::optional<double> minWidth_;
    MenuAnchor anchor_;
};

}  // namespace tolvex
