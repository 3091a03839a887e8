// Stands for the app in the popup list's accessibility test: run with the accessibility bridge on, on a real X
// display, it opens a list under a button of a window, moves the list's highlight down once and reports on stdout which
// row each focus and selection event it heard named. Exits 0 once it could report.
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "Kit/Popups/APopupList.hpp"

namespace {

int fail(const char* what) {
    std::printf("%s\n", what);
    return 1;
}

QStringList& heard() {
    static QStringList events;
    return events;
}

void listen(QAccessibleEvent* event) {
    if (event->child() < 0 || event->accessibleInterface() == nullptr) return;
    const QString name = event->accessibleInterface()->text(QAccessible::Name);
    if (event->type() == QAccessible::Focus) heard() << "focus=" + name;
    if (event->type() == QAccessible::Selection) heard() << "selection=" + name;
}

int announceMoves(QPushButton* anchor) {
    QAccessible::installUpdateHandler(listen);
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000)) return fail("accessibility never came on");
    std::vector<tolvex::AMenuEntry> entries;
    for (const char* title : {"English", "Русский", "日本語"}) {
        tolvex::AMenuEntry entry;
        entry.id = int(entries.size());
        entry.title = title;
        entries.push_back(entry);
    }
    tolvex::APopupList::show(anchor, entries);
    QWidget* list = QApplication::activePopupWidget();
    if (list == nullptr || !QTest::qWaitForWindowExposed(list)) return fail("no list showed");
    heard().clear();
    QTest::keyClick(list, Qt::Key_Down);
    std::printf("heard: %s\n", heard().join(' ').toUtf8().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* anchor = new QPushButton("Language");
    layout->addWidget(anchor);
    window.setGeometry(100, 100, 300, 160);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return fail("the window never showed");
    window.activateWindow();
    QTest::qWait(200);
    return announceMoves(anchor);
}
