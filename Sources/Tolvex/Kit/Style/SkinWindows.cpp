/*
 * Keeps one list of weak window pointers and gives each window either no background fill, for
 * glass, or an opaque palette fill. The first adopt also connects the list to appearance changes,
 * which run styleEach. restyleAll runs it too and then emits skinChanged, so listeners hear of the
 * skin after the windows have it.
 */
#include "Kit/Style/SkinWindows.hpp"

#include <algorithm>

#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/ThemeHub.hpp"

namespace tolvex::SkinWindows {

namespace {

std::vector<QPointer<QWidget>>& list() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

void dropDeleted() {
    std::erase_if(list(), [](const QPointer<QWidget>& window) { return window.isNull(); });
}

void styleEach() {
    dropDeleted();
    // Walks a copy, because style calls skinStyled, which may adopt a window and change the list;
    // the null check covers a window deleted during the loop.
    for (const auto& window : std::vector(list())) {
        if (window) style(window);
    }
}

// An opaque window's colour depends on its appearance: the registered windows follow its changes.
void followAppearance() {
    // The static initialiser runs once, so further adopts add no second connection.
    static const bool connected = [] {
        QObject::connect(&ThemeHub::shared(), &ThemeHub::appearanceChanged, &ThemeHub::shared(), styleEach);
        return true;
    }();
    (void)connected;
}

}  // namespace

bool glass(Skin skin, bool reduceTransparency, bool compositor) {
    return skin == Skin::aurora && !reduceTransparency && compositor;
}

bool glass() {
    const bool compositor = kit::glassAvailable();
    return glass(Skins::current(), !compositor, compositor);
}

void style(QWidget* window) {
    if (glass()) {
        window->setAutoFillBackground(false);
    } else {
        auto palette = window->palette();
        // The palette holds a resolved colour, which has to be set again after a change.
        palette.setColor(QPalette::Window, kit::resolve(SkinColors::current().bg, window));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
    }
    window->update();
    if (auto* styled = dynamic_cast<SkinStyled*>(window)) styled->skinStyled();
}

void adopt(QWidget* window) {
    dropDeleted();
    std::erase(list(), QPointer(window));
    list().emplace_back(window);
    followAppearance();
    if (kit::glassAvailable()) window->setAttribute(Qt::WA_TranslucentBackground);
    style(window);
}

void restyleAll() {
    styleEach();
    Q_EMIT ThemeHub::shared().skinChanged();
}

const std::vector<QPointer<QWidget>>& windows() { return list(); }

}  // namespace tolvex::SkinWindows
