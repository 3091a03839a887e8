#pragma once

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

namespace tolvex::test {

// A window at (100, 100) with its controls in a column, driven as a user drives it: clicks and keys go through the
// window system to the window, so that an open popup's grab takes them as it would on screen. A popup still open
// when the window goes is closed first.
class DrivenWindow : public QWidget {
public:
    explicit DrivenWindow(QSize size);
    ~DrivenWindow() override;

    QVBoxLayout* column() const { return column_; }

    // Shows the window and waits until it is active; a failure fails the calling test.
    void showActive();
    // A left click in the middle of `control`.
    void click(QWidget* control);
    void key(Qt::Key key);

private:
    QVBoxLayout* column_;
};

}  // namespace tolvex::test
