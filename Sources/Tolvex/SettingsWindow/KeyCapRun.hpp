#pragma once

#include <QColor>

#include <functional>
#include <string>
#include <string_view>

#include "Kit/Style/DynColor.hpp"

class QTextCursor;

namespace tolvex {

class Localizer;

// A key cap in running text, written at the cursor as a run of a kit text (KitText's writer): the key with a
// space on each side, at 10 points, medium weight, monospaced, in the skin's muted colour. The text after it keeps
// the cursor's format from before.
void kbd(QTextCursor& cursor, const std::string& key, const std::function<QColor(const DynColor&)>& colour);

// The key caps of an accelerator as plain text, joined by "+" (Ctrl+Alt+G); empty for an empty accelerator.
std::string keycapsText(std::string_view accelerator, const Localizer& t);

}  // namespace tolvex
