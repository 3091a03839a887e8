// Stands for the app in the popup list's desktop tests: on a real X display it opens a list under one button of a
// window, has the X server press and release the pointer on another button of that window, and reports on stdout
// whether the list closed, whether anything was picked and how often the other button was clicked. Run with
// "accessibility" (and the accessibility bridge on), it instead moves the list's highlight down once and reports
// which row each focus and selection event it heard named. Exits 0 once it could report.
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Kit/APopupList.hpp"

namespace {

// A press and release of the first button at a spot of the screen, as a person's mouse makes them.
bool clickAt(QPoint point) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XTestFakeMotionEvent(display, -1, point.x(), point.y(), CurrentTime);
    XFlush(display);
    QTest::qWait(150);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    QTest::qWait(150);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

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
    auto* other = new QPushButton("Other");
    auto* anchor = new QPushButton("Language");
    layout->addWidget(other);
    layout->addWidget(anchor);
    window.setGeometry(100, 100, 300, 160);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return fail("the window never showed");
    window.activateWindow();
    QTest::qWait(200);
    if (argc > 1 && std::string(argv[1]) == "accessibility") return announceMoves(anchor);

    int clicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++clicks; });
    bool picked = false;
    tolvex::AMenuEntry entry;
    entry.title = "English";
    entry.action = [&] { picked = true; };
    tolvex::APopupList::show(anchor, {entry});
    QWidget* list = QApplication::activePopupWidget();
    if (list == nullptr) return fail("no list opened");
    if (!QTest::qWaitForWindowExposed(list)) return fail("the list never showed");
    QTest::qWait(200);  // the grab is in place once the list is mapped

    if (!clickAt(other->mapToGlobal(other->rect().center()))) return fail("no display");
    QTest::qWaitFor([&] { return clicks > 0; }, 2000);
    const bool closed = QApplication::activePopupWidget() == nullptr && tolvex::APopupList::openOwner() == nullptr;
    std::printf("closed=%d picked=%d clicks=%d\n", closed, picked, clicks);
    return 0;
}
