#pragma once

#include <string>

class QWidget;

// The harness's pictures of windows and views.
namespace tolvex::WindowCapture {

// Writes a PNG of the widget as it draws itself now to the file of that name in the folder (made when missing),
// replacing one there.
// A top-level window's picture is its own content: the window manager's frame belongs to another client. Nothing
// without a widget; a picture that cannot be written is left out silently.
void save(QWidget* widget, const std::string& folder, const std::string& file);

}  // namespace tolvex::WindowCapture
