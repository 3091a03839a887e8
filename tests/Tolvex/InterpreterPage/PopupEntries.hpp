#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "Kit/Popups/APopupListView.hpp"

namespace tolvex::test {

// Clicks the control open and reads the titles of its popup list, then closes it; none when nothing opened.
inline std::vector<std::string> popupTitles(QWidget& control) {
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
    std::vector<std::string> titles;
    auto* popup = QApplication::activePopupWidget();
    if (!popup) return titles;
    for (const auto& entry : popup->findChild<APopupListView*>()->model().entries()) titles.push_back(entry.title);
    popup->close();
    return titles;
}

// Clicks the control open and picks the entry of that title; false when nothing opened or no entry has it.
inline bool pickInPopup(QWidget& control, const std::string& title) {
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
    auto* popup = QApplication::activePopupWidget();
    if (!popup) return false;
    for (const auto& entry : popup->findChild<APopupListView*>()->model().entries())
        if (entry.title == title && entry.action) {
            popup->close();
            entry.action();
            return true;
        }
    popup->close();
    return false;
}

}  // namespace tolvex::test
