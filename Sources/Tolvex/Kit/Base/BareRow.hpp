#pragma once

#include <QHBoxLayout>
#include <QWidget>

namespace tolvex::kit {

// A row layout on `owner` with no margins of its own: the parts of a compound view sit edge to edge, `spacing` apart.
inline QHBoxLayout* bareRow(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace tolvex::kit
