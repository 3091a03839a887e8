#pragma once

#include <Qt>

#include <functional>
#include <string>

#include "Kit/Style/DynColor.hpp"

class QWidget;

namespace tolvex {

// Pieces the local model cards share.
namespace ModelCardParts {

// The installed state: one row across the width of the summary, a gap of at least `gap` and the actions, aligned by
// `align`, when it fits; else a column, `spacing` apart, of the summary over the actions. Each form gets parts of its
// own.
QWidget* installed(const std::function<QWidget*()>& summary, const std::function<QWidget*()>& actions, int gap,
                   int spacing, Qt::Alignment align = Qt::AlignTop);

// A column `spacing` apart, padded by `padding`, across the width on `fill` with the skin's line and `radius`.
QWidget* box(DynColor fill, double radius, int padding, int spacing);

// A small primary button with the download symbol and `title`, at its natural size, that calls `action`.
QWidget* downloadButton(const std::string& title, const std::function<void()>& action, bool enabled = true);

}  // namespace ModelCardParts

}  // namespace tolvex
