#include "Kit/Base/ListedPopups.hpp"

#include <QAccessibleObject>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tolvex::kit {

namespace {

constexpr char listedProperty[] = "tolvexListedPopup";

std::vector<QObject*> shownPopups() {
    std::vector<QObject*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->property(listedProperty).toBool()) shown.push_back(widget);
    return shown;
}

// Qt's application with the shown listed popups after its windows.
class ApplicationWithPopups : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(shownPopups().size()); }

    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) return QAccessibleApplication::child(index);
        const auto popups = shownPopups();
        const auto at = std::size_t(index - windows);
        return at < popups.size() ? QAccessible::queryAccessibleInterface(popups[at]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || child == nullptr) return index;
        const auto popups = shownPopups();
        const auto found = std::find(popups.begin(), popups.end(), child->object());
        return found == popups.end() ? -1 : QAccessibleApplication::childCount() + int(found - popups.begin());
    }
};

QAccessibleInterface* applicationFactory(const QString&, QObject* object) {
    return object == qApp ? new ApplicationWithPopups : nullptr;
}

// A reader may have asked for the application before: Qt's own reading of it is dropped, the next ask makes ours.
// The bridge finds the application by its role, never by a kept interface.
void readApplicationWithPopups() {
    QAccessible::installFactory(applicationFactory);
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    if (application != nullptr && dynamic_cast<ApplicationWithPopups*>(application) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(application));
}

}  // namespace

void listAmongWindows(QWidget* popup) {
    static const bool installed = (readApplicationWithPopups(), true);
    (void)installed;
    popup->setProperty(listedProperty, true);
}

}  // namespace tolvex::kit
