/*
 * Small builders shared by the welcome steps. The widgets come back without a parent, and the
 * layout a caller adds them to takes them over. label and bare are the base the larger pieces are
 * made with, while clear undoes a layout's contents so that a step can fill it again.
 */
#include "Onboarding/WelcomeParts.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Localization/Localizer.hpp"

namespace tolvex::WelcomeParts {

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

// takeAt gives up ownership of the item, so it is deleted here; that does not delete its widget,
// which is handled separately. Spacers have no widget and lose only their item.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            // Deletion is deferred so that a clear started from a widget's own signal, such as a
            // button's click, does not destroy the widget while its handler still runs.
            widget->deleteLater();
        }
        delete item;
    }
}

QWidget* heading(const std::string& title, const std::string& subtitle) {
    auto* box = new QWidget;
    auto* stack = bare(new QVBoxLayout(box), 8);
    auto* titleLabel = label(title, 30, FontWeight::bold, std::nullopt, true);
    // A widget's font can only be read or replaced as a whole, so the tighter spacing is set on a
    // copy and put back.
    auto font = titleLabel->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    titleLabel->setFont(font);
    titleLabel->setHeading(true);
    stack->addWidget(uiAnchor(titleLabel, "welcome.heading"));
    stack->addWidget(label(subtitle, 15, FontWeight::regular, A::muted, true));
    return box;
}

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

QWidget* retryButton(const Localizer& t, QObject* context, const std::function<void()>& retry) {
    auto* button = new AButton(t("welcome.retry"), {Kind::secondary, Size::s, false});
    // With the context given, Qt drops the connection when that object is destroyed, even if the
    // button outlives it.
    QObject::connect(button, &QAbstractButton::clicked, context, retry);
    return uiAnchor(button, "welcome.retry");
}

}  // namespace tolvex::WelcomeParts
