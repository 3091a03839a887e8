#pragma once

class QWidget;

// Qt's accessible application lists the app's top-level windows but leaves every popup out, so a screen reader that
// walks the app's tree finds nothing of an open popup. A popup listed here is among the application's children
// while it is shown, after the windows.
namespace tolvex::kit {

void listAmongWindows(QWidget* popup);

}  // namespace tolvex::kit
