#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class KitLabel;
class KitText;

// A settings row, at least 50 high, 16 in from the sides and 9 from top and bottom: the title at 14 points in fg
// and, only when `desc` is not empty, the description under it at 12 points in `descColor`, lines 2 apart; both
// wrap at words and take the width that `right` leaves, 14 from it. The texts and `right` are centred across the
// height. The row takes over `right`, which reacts as it was built.
class SRow : public QWidget {
    Q_OBJECT

public:
    SRow(std::string title, std::string desc, DynColor descColor, QWidget* right, QWidget* parent = nullptr);

    KitLabel* titleView() const { return title_; }
    // None when the description is empty.
    KitText* descView() const { return desc_; }
    QWidget* right() const { return right_; }

    // A row that leads on: a click anywhere on it, its texts and padding included, runs `action`, as its right
    // control does; the pointer shows a hand over it. The right control stays the row's keyboard stop.
    void leadsTo(std::function<void()> action);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KitLabel* title_;
    KitText* desc_ = nullptr;
    QWidget* right_;
    std::function<void()> action_;
};

}  // namespace tolvex
