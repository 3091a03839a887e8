#include "support/qt/DrivenWindow.hpp"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace tolvex::test {

DrivenWindow::DrivenWindow(QSize size) : column_(new QVBoxLayout(this)) { setGeometry(QRect({100, 100}, size)); }

DrivenWindow::~DrivenWindow() {
    if (auto* panel = QApplication::activePopupWidget()) panel->close();
    QApplication::processEvents();
}

void DrivenWindow::showActive() {
    show();
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
}

void DrivenWindow::click(QWidget* control) {
    QTest::mouseClick(windowHandle(), Qt::LeftButton, {}, control->mapTo(this, control->rect().center()));
}

void DrivenWindow::key(Qt::Key key) { QTest::keyClick(windowHandle(), key); }

}  // namespace tolvex::test
