/*
 * Tells the owner of an accepted close while the window still exists, and brings a window to the
 * front through one routine that first has the app show in the taskbar.
 */
#include "PageKit/AppWindow.hpp"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "Kit/Base/KitAccessible.hpp"
#include "PageKit/TaskbarEntry.hpp"

namespace tolvex {

// A screen reader finds the app's windows among the desktop's frames, named by their titles.
AppWindow::AppWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    kit::readAs(staticMetaObject, {.role = QAccessible::Window});
}

void AppWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Runs after the base handler, because it reads that handler's verdict on the event.
    if (event->isAccepted()) willClose(this);
}

HeaderHostingView::HeaderHostingView(QWidget* rootView, QWidget* parent) : QWidget(parent), rootView_(rootView) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootView);
}

namespace WindowPresenter {

void present(QWidget* window) {
    TaskbarEntry::setPolicy(TaskbarEntry::Policy::regular);
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace WindowPresenter

}  // namespace tolvex
