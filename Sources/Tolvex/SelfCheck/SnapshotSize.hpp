#pragma once

#include <QSizeF>

#include <optional>
#include <string>
#include <string_view>

#include "App/DebugEnvironment.hpp"

class QWidget;

// The harness's fixed picture sizes: a size text such as "1200x800" sets the content size of the window about to be
// captured, so that its pictures come out alike on every machine.
namespace tolvex::SnapshotSize {

// The text as a number in the C locale's form, whatever locale the app runs in; none unless it is read whole.
std::optional<double> number(const std::string& piece);

// A width and a height from a size text: the pieces between the lower-case x's, empty ones dropped, each read
// whole as a C-locale number (unreadable ones dropped); a size only when exactly two numbers remain.
std::optional<QSizeF> read(std::string_view text);

// Gives the window the content size that `key` (TOLVEX_SNAPSHOT_SIZE unless told) holds in `values`, in whole pixels;
// nothing without a window or a valid size.
void resize(QWidget* window, const DebugEnvironment::Values& values, std::string_view key = "TOLVEX_SNAPSHOT_SIZE");

}  // namespace tolvex::SnapshotSize
