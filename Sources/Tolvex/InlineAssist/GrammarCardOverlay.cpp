/*
 * Keeps one card window and, at each show, fills it with a newly built view of the corrections.
 * The stored size is read back, checked, fitted to the screen's area and set on the window before
 * it comes up. A resize by the user returns through a callback handed to the view, which stores
 * the new size for the next show.
 */
#include "InlineAssist/GrammarCardOverlay.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "App/AppData.hpp"
#include "InlineAssist/GrammarCardView.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Shapes.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/TextSystem.hpp"
#include "State/WindowDefaults.hpp"
#include "TextEngine/WordDiff.hpp"

namespace tolvex {

namespace {

constexpr auto keptSizeKey = "AssistCardSize";

// The card's window: the card's rounded corners show through where a compositor runs; otherwise the window is cut
// to the card. The user's resize by the window's edges ends in `resized`.
class CardPanel : public FloatingPanel {
public:
    // Without margins the view fills the whole window, so the view's size is the window's size.
    CardPanel() : FloatingPanel("Tolvex corrections", false) {
        setMinimumSize(GrammarCardOverlay::minimumSize.toSize());
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }

    GrammarCardView* view = nullptr;

    void replaceView(GrammarCardView* next) {
        if (view) {
            layout()->removeWidget(view);
            // The old view leaves the layout at once but is destroyed only back in the event loop,
            // so a show started from one of its own button handlers does not delete it under the
            // running code.
            view->deleteLater();
        }
        view = next;
        layout()->addWidget(view);
    }

protected:
    // A mask does not follow the window's size, so it is cut again at each resize.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (glass()) return;
        const auto card = kit::roundedPath(QRectF(rect()), GrammarCardView::radius);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
};

std::optional<double> finiteNumber(const QVariant& value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Text such as "nan" or "inf" converts successfully, and std::max would let a NaN width
    // through, hence the second test.
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

}  // namespace

GrammarCardOverlay::GrammarCardOverlay(const InterfaceState& ui, const SettingsState& settings,
                                       const ModelsState& models)
    : defaultsFile(AppData::defaultsFile("tolvex")), ui_(ui), settings_(settings), models_(models) {
    panel_ = new CardPanel;
}

// The window has no parent to delete it; the QPointer is null if it is already gone, and deleting
// null does nothing.
GrammarCardOverlay::~GrammarCardOverlay() { delete panel_.data(); }

GrammarCardView* GrammarCardOverlay::view() const {
    return panel_ ? static_cast<CardPanel*>(panel_.data())->view : nullptr;
}

void GrammarCardOverlay::noteFixNotApplied() {
    if (GrammarCardView* shown = view()) shown->noteFixNotApplied();
}

QSizeF GrammarCardOverlay::keptSizeOf(const QVariant& stored) {
    // An INI file gives a list back as strings; a single value is no list at all.
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList) return defaultSize;
    const QVariantList values = stored.toList();
    if (values.size() != 2) return defaultSize;
    const auto width = finiteNumber(values[0]);
    const auto height = finiteNumber(values[1]);
    if (!width || !height) return defaultSize;
    // Each side is raised on its own: a stored 200 by 300 becomes 260 by 300.
    return {std::max(*width, minimumSize.width()), std::max(*height, minimumSize.height())};
}

QSizeF GrammarCardOverlay::keptSize() const { return keptSizeOf(WindowDefaults::value(defaultsFile, keptSizeKey)); }

void GrammarCardOverlay::setKeptSize(QSizeF size) {
    WindowDefaults::setValue(defaultsFile, keptSizeKey, QVariantList{size.width(), size.height()});
}

// With an area of 1920 by 1080 at the origin, a kept 340 by 260 stays as it is and lands at x
// 1564, y 804. In an area 300 wide the width shrinks to 268. QRectF's right and bottom are the
// true edges, without QRect's off-by-one.
QRectF GrammarCardOverlay::frame(QSizeF kept, QRectF visibleArea) {
    const double width = std::min(kept.width(), std::max(visibleArea.width() - 2 * cornerInset, minimumSize.width()));
    const double height =
        std::min(kept.height(), std::max(visibleArea.height() - 2 * cornerInset, minimumSize.height()));
    return {visibleArea.right() - cornerInset - width, visibleArea.bottom() - cornerInset - height, width, height};
}

std::optional<std::string> GrammarCardOverlay::liveFrontApplication() {
    const auto pid = TextSystem::system.frontmostPid();
    if (!pid) return std::nullopt;
    // GrammarCardView::header leaves this name out of the title row.
    if (*pid == getpid()) return "Tolvex";
    return AccessibleText::applicationName(*pid);
}

void GrammarCardOverlay::show(const std::string& original, const std::string& corrected, QScreen* screen,
                              std::function<void()> apply, std::function<void()> dismiss) {
    auto* panel = static_cast<CardPanel*>(panel_.data());
    // The callback lives in the view; the guarded pointer makes it do nothing once the overlay is
    // gone.
    QPointer<GrammarCardOverlay> self(this);
    auto keep = [self](QSize size) {
        if (self) self->setKeptSize(QSizeF(size));
    };
    panel->replaceView(new GrammarCardView(ui_, settings_, models_, diffTokens(original, corrected), frontApplication(),
                                           std::move(apply), std::move(dismiss), keep, panel));
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Without any screen the area is empty and frame gives the minimum size.
    const QRectF area = screen ? QRectF(screen->availableGeometry()) : QRectF();
    const QRectF card = frame(keptSize(), area);
    panel->setGeometry(int(std::lround(card.x())), int(std::lround(card.y())), int(std::lround(card.width())),
                       int(std::lround(card.height())));
    windowManager.showAbove(panel);
}

}  // namespace tolvex
