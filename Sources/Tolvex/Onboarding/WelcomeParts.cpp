#include "Onboarding/WelcomeParts.hpp"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex::WelcomeParts {

std::string name(ModelEngine engine) { return std::string(rawValue(engine)); }

KitLabel* label(const std::string& text, double points, FontWeight weight, std::optional<DynColor> colour,
                bool wrapping) {
    auto* shown = new KitLabel(text);
    shown->setFont(kit::font(points, weight));
    shown->setColour(colour);
    shown->setWrapping(wrapping);
    if (wrapping) {
        // A wrapped text is as tall as its lines: its height must not be held to one line's.
        auto policy = shown->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Preferred);
        shown->setSizePolicy(policy);
    }
    return shown;
}

QBoxLayout* bare(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Removes every item of the layout; its widgets go at the next turn of the event loop, out of sight at once.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

// An icon centred on a 36-point tile in soft.
QWidget* iconTile(const std::string& icon, DynColor colour) {
    auto* tile = new QWidget;
    tile->setFixedSize(36, 36);
    kit::bordered(tile, A::soft, 10, A::soft);
    auto* layout = bare(new QHBoxLayout(tile), 0);
    auto* glyph = new AIcon(icon, 20, 1.8);
    kit::setForeground(glyph, colour);
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    return tile;
}

}  // namespace tolvex::WelcomeParts
