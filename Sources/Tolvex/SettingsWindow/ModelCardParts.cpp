/*
 * Makes the widgets that the model cards have in common. Each function returns a new widget
 * without a parent, which the caller hands over by adding it to a layout.
 */
#include "SettingsWindow/ModelCardParts.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex::ModelCardParts {

// Both builders run twice, once for the row and once for the column, because a widget can sit in
// only one parent. They must return a new widget on each call, and the object names inside them
// occur twice.
QWidget* installed(const std::function<QWidget*()>& summary, const std::function<QWidget*()>& actions, int gap,
                   int spacing, Qt::Alignment align) {
    auto* forms = new FirstThatFits;
    forms->setFillWidth(true);
    forms->setObjectName("model:installed");
    auto* row = new QWidget;
    row->setObjectName("model:installedRow");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(summary(), 0, align);
    line->addStretch(1);
    // The stretch may shrink to nothing while this spacing stays. With a gap of 12 and 40 points
    // to spare, the stretch takes 28.
    line->addSpacing(gap);
    line->addWidget(actions(), 0, align);
    // The row goes in first because the forms are tried in order and the column is the fallback.
    forms->addForm(row);
    auto* column = new QWidget;
    column->setObjectName("model:installedColumn");
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->addWidget(summary());
    stack->addWidget(actions(), 0, Qt::AlignLeading);
    forms->addForm(column);
    return forms;
}

QWidget* box(DynColor fill, double radius, int padding, int spacing) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    kit::bordered(view, fill, radius, SkinColors::current().line);
    return view;
}

QWidget* downloadButton(const std::string& title, const std::function<void()>& action, bool enabled) {
    auto* button =
        uiAnchor(new DSButton({DSVariant::primary, DSSize::sm, false}, title, "arrow.down.circle"), "model:download");
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setEnabled(enabled);
    // The closure copies `action`, since the reference may be to a temporary made from a lambda.
    QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
    return button;
}

}  // namespace tolvex::ModelCardParts
