/*
 * Connects the pill's window to the dictation service. The service's showPill callback shows or
 * hides the window, and its changed callback gives the view a fresh snapshot of the service's
 * state. The window is made on the first show, kept while hidden, and replaced when it turns up
 * off the active desktop. Placement reads the content the view holds, so makePanel() fills the
 * view before place() first runs.
 */
#include "Dictation/DictationOverlay.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <system_error>

#include "Dictation/DictationOverlayView.hpp"
#include "Dictation/DictationService.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

// With no default case, a compiler can warn when a new phase lacks a name; the last return covers
// a value outside the enumeration.
const char* phaseName(DictationService::Phase phase) {
    switch (phase) {
        case DictationService::Phase::idle:
            return "idle";
        case DictationService::Phase::recording:
            return "recording";
        case DictationService::Phase::transcribing:
            return "transcribing";
        case DictationService::Phase::error:
            return "error";
    }
    return "idle";
}

// The pill's window: the card and its rounded corners show through where a compositor runs; otherwise the window is
// cut to the card.
class PillPanel : public FloatingPanel {
public:
    PillPanel() : FloatingPanel("Tolvex dictation", false) {}

    // Null until makePanel() sets it, so resizeEvent() has to allow for a resize that comes
    // earlier.
    DictationOverlayView* view = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (glass() || !view) return;
        const auto card = kit::roundedPath(view->card(), DictationOverlayView::cardRadius());
        // The mask is made of whole pixels and does not scale with the window, so it is computed
        // anew at each resize.
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }
};

}  // namespace

// previousChanged_ copies the service's callback before the body replaces it; the new one calls
// the copy first, so earlier listeners keep working.
DictationOverlay::DictationOverlay(const KitContext& kit, SettingsState& settings, DictationService& service)
    : kit_(kit), settings_(settings), service_(service), previousChanged_(service.changed) {
    service_.showPill = [this](bool shown) { shown ? show() : hide(); };
    service_.changed = [this] {
        previousChanged_();
        if (auto* shown = view()) shown->setContent(DictationOverlayView::of(service_));
    };
}

// Both callbacks capture this, so they are replaced before the object goes. showPill gets a
// function that does nothing, because calling an empty std::function throws. Of several objects
// hooked into changed, the last to hook in must be the first to go.
DictationOverlay::~DictationOverlay() {
    service_.showPill = [](bool) {};
    service_.changed = previousChanged_;
    delete panel_.data();
}

DictationOverlayView* DictationOverlay::view() const {
    // The cast holds because panel_ is only ever set from makePanel(), which creates a PillPanel.
    return panel_ ? static_cast<PillPanel*>(panel_.data())->view : nullptr;
}

// The panel has no parent, so the destructor and show() delete it by hand; the view belongs to the
// panel through its layout.
QWidget* DictationOverlay::makePanel() {
    auto* panel = new PillPanel;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    panel->view = new DictationOverlayView(kit_, settings_);
    panel->view->onCancel = [this] { service_.cancel(); };
    panel->view->onAction = [this] { service_.runNoticeAction(); };
    column->addWidget(panel->view);
    panel->view->setContent(DictationOverlayView::of(service_));
    return panel;
}

void DictationOverlay::show() {
    if (!panel_) panel_ = makePanel();
    place();
    windowManager.showAbove(panel_);
    // Asked only after showAbove(). The replacement is not checked again, so one show makes at
    // most one new window.
    if (!windowManager.onActiveDesktop(panel_)) {
        delete panel_.data();
        panel_ = makePanel();
        place();
        windowManager.showAbove(panel_);
    }
    // Once the new content has been laid out, its fitting width may differ.
    QTimer::singleShot(0, this, [this] { place(); });
}

void DictationOverlay::hide() {
    if (panel_) panel_->hide();
}

void DictationOverlay::place() {
    if (!panel_) return;
    // What the pill shows is the service's state.
    const auto& shown = view()->content();
    const OverlayPlacement::Sizing sizing{
        shown.phase == DictationService::Phase::error,
        shown.phase == DictationService::Phase::recording && shown.livePreview,
        double(view()->sizeHint().width()),
    };
    const auto frame = OverlayPlacement::frame(screens(), pointer(), sizing);
    // Without a frame the window keeps its present geometry.
    if (!frame) return;
    panel_->setGeometry(int(std::lround(frame->x())), int(std::lround(frame->y())), int(std::lround(frame->width())),
                        int(std::lround(frame->height())));
}

std::vector<OverlayPlacement::Screen> DictationOverlay::liveScreens() {
    std::vector<OverlayPlacement::Screen> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) screens.push_back({primary->geometry(), primary->availableGeometry()});
    // A null primary equals no listed screen, so the loop then adds them all; otherwise the
    // primary is skipped here and appears once.
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
    return screens;
}

QPointF DictationOverlay::livePointer() { return QCursor::pos(); }

// Linux has no window levels and no activation policy: the status-window level and the accessory policy stand.
std::string DictationOverlay::debugPill() const {
    if (!panel_) return "no window";
    const QRect frame = panel_->geometry();
    const bool visible = panel_->isVisible();
    return std::string("phase ") + phaseName(service_.phase()) + ", window visible " + (visible ? "true" : "false") +
           ", on screen " + (windowManager.viewable(panel_) ? "1" : "0") + ", level 25, frame (" +
           std::to_string(frame.x()) + ", " + std::to_string(frame.y()) + ", " + std::to_string(frame.width()) + ", " +
           std::to_string(frame.height()) + "), on the active desktop " +
           (windowManager.onActiveDesktop(panel_) ? "true" : "false") + ", app active " +
           (QGuiApplication::applicationState() == Qt::ApplicationActive ? "true" : "false") + ", policy 1";
}

void DictationOverlay::snapshot(const std::filesystem::path& file) const {
    if (!panel_) return;
    std::error_code ignored;
    // An error here is ignored because save() then fails too, and its result is not looked at.
    std::filesystem::create_directories(file.parent_path(), ignored);
    panel_->grab().save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace tolvex
