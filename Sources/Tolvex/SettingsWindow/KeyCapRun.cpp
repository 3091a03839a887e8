#include "SettingsWindow/KeyCapRun.hpp"

#include <QTextCharFormat>
#include <QTextCursor>

#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

void kbd(QTextCursor& cursor, const std::string& key, const std::function<QColor(const DynColor&)>& colour) {
    const QTextCharFormat around = cursor.charFormat();
    QTextCharFormat cap = around;
    cap.setFont(kit::font(10, kit::FontWeight::medium, kit::FontDesign::monospaced));
    cap.setForeground(colour(SkinColors::current().muted));
    cursor.insertText(QString::fromStdString(" " + key + " "), cap);
    cursor.setCharFormat(around);
}

}  // namespace tolvex
