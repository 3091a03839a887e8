/*
 * Renders a widget into a pixmap and saves that as a PNG, making the folder first because
 * QPixmap::save creates none.
 */
#include "SelfCheck/WindowCapture.hpp"

#include <QPixmap>
#include <QWidget>

#include <filesystem>

namespace tolvex {

void WindowCapture::save(QWidget* widget, const std::string& folder, const std::string& file) {
    if (!widget) return;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    widget->grab().save(QString::fromStdString((std::filesystem::path(folder) / file).string()), "PNG");
}

}  // namespace tolvex
