#include "Shell/Alert.hpp"

#include <QMessageBox>
#include <QPushButton>

namespace tolvex {

int Alert::runModal(const Alert& alert) {
    QMessageBox box(alert.warning ? QMessageBox::Warning : QMessageBox::Information, {},
                    QString::fromStdString(alert.message));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QString::fromStdString(alert.informative));
    std::vector<QPushButton*> buttons;
    for (const auto& button : alert.buttons) {
        auto* made = box.addButton(QString::fromStdString(button.title),
                                   button.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        made->setEnabled(button.enabled);
        buttons.push_back(made);
    }
    box.exec();
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        if (box.clickedButton() == buttons[index]) return firstButton + static_cast<int>(index);
    }
    return firstButton;
}

}  // namespace tolvex
