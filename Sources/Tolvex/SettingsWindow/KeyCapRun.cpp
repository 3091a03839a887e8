/*
 * Formats key names for help text in two ways: as a styled run written into a document, and as a
 * plain string.
 */
#include "SettingsWindow/KeyCapRun.hpp"

#include <QTextCharFormat>
#include <QTextCursor>

#include "Desktop/Hotkey.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

void kbd(QTextCursor& cursor, const std::string& key, const std::function<QColor(const DynColor&)>& colour) {
    const QTextCharFormat around = cursor.charFormat();
    QTextCharFormat cap = around;
    cap.setFont(kit::font(10, kit::FontWeight::medium, kit::FontDesign::monospaced));
    cap.setForeground(colour(SkinColors::current().muted));
    cursor.insertText(QString::fromStdString(" " + key + " "), cap);
    // Without this reset, text inserted next would take on the cap's font and colour.
    cursor.setCharFormat(around);
}

std::string keycapsText(std::string_view accelerator, const Localizer& t) {
    if (accelerator.empty()) return {};
    std::string text;
    // The "+" is added only once something precedes it, so none leads or trails.
    for (const auto& cap : Hotkey::keycaps(accelerator, t)) text += (text.empty() ? "" : "+") + cap;
    return text;
}

}  // namespace tolvex
