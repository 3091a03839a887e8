/*
 * Sets up the click, focus, cursor and screen-reader behaviour of skin buttons; subclasses do the
 * drawing.
 */
#include "SettingsSection/SkinChoiceButton.hpp"

#include <utility>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

SkinChoiceButton::SkinChoiceButton(Skin skin, const std::string& name, bool selected, std::function<void()> choose,
                                   QWidget* parent)
    : QAbstractButton(parent), skin_(skin), selected_(selected) {
    // The cast relies on the reading being registered under this class's own meta object.
    kit::Reading reading = kit::segmentReading(
        [](const QWidget& widget) { return static_cast<const SkinChoiceButton&>(widget).selected(); });
    reading.leaf = true;
    kit::readAs(staticMetaObject, std::move(reading));
    setAccessibleName(QString::fromStdString(name));
    setCursor(Qt::PointingHandCursor);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
    // A click leaves selected_ as it is; the mark moves only when setSelected is called.
    connect(this, &QAbstractButton::clicked, this, [choose = std::move(choose)] { choose(); });
}

void SkinChoiceButton::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

}  // namespace tolvex
