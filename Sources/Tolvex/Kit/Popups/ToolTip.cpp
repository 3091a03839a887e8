#include "Kit/Popups/ToolTip.hpp"

#include <QTextDocument>
#include <QWidget>

namespace tolvex::kit {

void setToolTip(QWidget* widget, const std::string& text) {
    // Escaping alone is not enough: with no tag left, Qt shows the escaped text plain. The paragraph makes it rich.
    widget->setToolTip(text.empty() ? QString() : Qt::convertFromPlainText(QString::fromStdString(text)));
}

}  // namespace tolvex::kit
