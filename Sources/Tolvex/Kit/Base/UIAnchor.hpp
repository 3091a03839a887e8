#pragma once

#include <QString>

#include <string_view>

namespace tolvex {

// Names a control ("select:English", "segment:Mode", "dialog.button.0") so that tests and the self-check find it
// with findChild; nothing else changes. The same name on two widgets is allowed.
template <class Widget>
Widget* uiAnchor(Widget* widget, std::string_view name) {
    widget->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return widget;
}

}  // namespace tolvex
