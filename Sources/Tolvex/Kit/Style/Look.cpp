/*
 * Resolves colours for a widget from what it inherits and from the current skin, and keeps widgets
 * up to date when either changes. Appearance and foreground are dynamic properties, found by
 * walking up the parents at each request, so nothing has to be copied into children. A changed
 * appearance is announced through ThemeHub, whose signals drive both follow functions; a changed
 * foreground repaints the subtree directly.
 */
#include "Kit/Style/Look.hpp"

#include <QVariant>
#include <QWidget>

#include "Kit/Style/A.hpp"
#include "Kit/Style/ThemeHub.hpp"

namespace tolvex::kit {

namespace {

constexpr auto appearanceProperty = "kitAppearance";
constexpr auto foregroundProperty = "kitForeground";

// The value of a property on the widget or its nearest ancestor that has it. Every paint asks, up the whole chain:
// the few dynamic names are looked through, not all the static properties that property() would compare first.
QVariant inherited(const QWidget* widget, const char* property) {
    // The walk goes on past a window to its parent widget, so a dialog with a parent inherits too.
    // A null widget gives an invalid value, which callers turn into their default.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->dynamicPropertyNames().contains(property)) return widget->property(property);
    }
    return {};
}

}  // namespace

Appearance appearanceOf(const QWidget* widget) {
    const auto value = inherited(widget, appearanceProperty);
    if (!value.isValid()) return ThemeHub::shared().appearance();
    return value.toInt() == static_cast<int>(Appearance::dark) ? Appearance::dark : Appearance::light;
}

void forceAppearance(QWidget* widget, std::optional<Appearance> appearance) {
    const auto before = widget->property(appearanceProperty);
    // An invalid QVariant makes setProperty remove the dynamic property, so the next lookup moves
    // on to the parents.
    const QVariant after = appearance ? QVariant(static_cast<int>(*appearance)) : QVariant();
    // Compares the widget's own value, not the inherited one, and spares the whole app a refresh
    // when nothing changes.
    if (before == after) return;
    widget->setProperty(appearanceProperty, after);
    // Everyone who follows the theme repaints; palettes of the subtree are made again.
    Q_EMIT ThemeHub::shared().appearanceChanged();
}

DynColor foregroundOf(const QWidget* widget) {
    const auto value = inherited(widget, foregroundProperty);
    return value.isValid() ? value.value<DynColor>() : A::fg;
}

void setForeground(QWidget* widget, std::optional<DynColor> colour) {
    widget->setProperty(foregroundProperty, colour ? QVariant::fromValue(*colour) : QVariant());
    widget->update();
    // Descendants may paint with the inherited colour, and no hub signal is sent for a foreground,
    // so each is asked to repaint here.
    for (auto* child : widget->findChildren<QWidget*>()) child->update();
}

QColor resolve(const DynColor& colour, const QWidget* widget) {
    return tolvex::resolve(colour, appearanceOf(widget), Skins::current());
}

void followTheme(QWidget* widget) {
    const auto refresh = [widget] {
        // Sizes can differ by skin, so the layout must ask for them again; a repaint alone would
        // keep the old geometry.
        widget->updateGeometry();
        widget->update();
    };
    auto& hub = ThemeHub::shared();
    // Passing the widget as context ends the connection when it is destroyed, so the captured
    // pointer is not used after that.
    QObject::connect(&hub, &ThemeHub::skinChanged, widget, refresh);
    QObject::connect(&hub, &ThemeHub::appearanceChanged, widget, refresh);
}

QPalette tokenPalette(Appearance appearance, Skin skin) {
    const auto colour = [&](const DynColor& token) { return tolvex::resolve(token, appearance, skin); };
    QPalette palette;
    palette.setColor(QPalette::Window, colour(A::bg));
    palette.setColor(QPalette::WindowText, colour(A::fg));
    palette.setColor(QPalette::Base, colour(A::surface2));
    palette.setColor(QPalette::AlternateBase, colour(A::soft));
    palette.setColor(QPalette::Text, colour(A::fg));
    palette.setColor(QPalette::PlaceholderText, colour(A::subtle));
    palette.setColor(QPalette::Button, colour(A::surface));
    palette.setColor(QPalette::ButtonText, colour(A::fg));
    palette.setColor(QPalette::Highlight, colour(A::accent));
    palette.setColor(QPalette::HighlightedText, colour(A::onAccent));
    palette.setColor(QPalette::Link, colour(A::accent));
    palette.setColor(QPalette::ToolTipBase, colour(A::pop));
    palette.setColor(QPalette::ToolTipText, colour(A::fg));
    palette.setColor(QPalette::Mid, colour(A::line));
    // setColor without a group fills all groups, so the disabled text colours must come after the
    // calls above or be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, colour(A::subtle));
    return palette;
}

void followTokenPalette(QWidget* widget) {
    // A palette holds finished QColors that do not follow the theme, so it is rebuilt on each
    // signal, with the appearance looked up afresh.
    const auto refresh = [widget] { widget->setPalette(tokenPalette(appearanceOf(widget), Skins::current())); };
    refresh();
    auto& hub = ThemeHub::shared();
    QObject::connect(&hub, &ThemeHub::skinChanged, widget, refresh);
    QObject::connect(&hub, &ThemeHub::appearanceChanged, widget, refresh);
}

// Mixes each channel linearly: alpha 0.2 to 0.6 at amount 0.25 gives 0.3.
QColor mixed(const QColor& from, const QColor& to, double amount) {
    const auto mix = [amount](float a, float b) { return static_cast<float>(a + (b - a) * amount); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

}  // namespace tolvex::kit
