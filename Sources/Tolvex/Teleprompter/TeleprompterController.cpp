/*
 * Owns the floating panel and decides when it is built, shown, hidden or destroyed. show() builds
 * it through make() if none exists, moves it to the screen in use, sets the sharing flag, hides
 * the interpreter's own window and then raises the panel. make() fills it with a view whose way
 * back calls showFullWindow(), restores the stored frame and routes later frame changes to
 * saveFrame(). Hiding keeps the panel and its content for the next show(), while discardPanel()
 * destroys both.
 */
#include "Teleprompter/TeleprompterController.hpp"

#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "App/AppData.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "State/AppState.hpp"
#include "State/WindowDefaults.hpp"
#include "Teleprompter/PanelPlacement.hpp"
#include "Teleprompter/TeleprompterPanel.hpp"
#include "Teleprompter/TeleprompterView.hpp"

namespace tolvex {

TeleprompterController::TeleprompterController(AppState& state, const InterpreterObserved& observed,
                                               InterpreterCommands& commands, InterpreterSpeech& speech)
    : defaultsFile(AppData::defaultsFile("tolvex")),
      windowManager(X11PanelWindow::calls()),
      state_(state),
      observed_(observed),
      commands_(commands),
      speech_(speech) {}

TeleprompterController::~TeleprompterController() = default;

TeleprompterView* TeleprompterController::view() const {
    return panel ? panel->findChild<TeleprompterView*>() : nullptr;
}

// On an available area of 1920 × 1080 at the origin, the 760 × 210 panel lands at x = (1920 - 760)
// / 2 = 580 and y = 1080 - 80 - 210 = 790.
QRect TeleprompterController::initialFrame(const std::optional<QRect>& kept, const std::optional<QRect>& available) {
    const QSize floor = TeleprompterView::floor;
    QRect frame(QPoint(), TeleprompterPanel::contentSize);
    if (kept) {
        frame = *kept;
    } else if (available) {
        frame.moveTo(available->x() + (available->width() - frame.width()) / 2,
                     available->y() + available->height() - bottomRaise - frame.height());
    }
    // Width and height are raised separately, after the origin is set, so a kept frame that is too
    // small grows to the right and down.
    frame.setSize(frame.size().expandedTo(floor));
    return frame;
}

void TeleprompterController::show() {
    if (!panel) make();
    PanelPlacement::onAppsScreen(panel.get(), PanelPlacement::appsScreen());
    // Read again at each show, so a changed setting reaches a panel that was kept hidden.
    static_cast<TeleprompterPanel*>(panel.get())->hiddenFromSharing =
        TeleprompterPanel::hidesFromSharing(state_.settings());
    if (ownWindow.hide) ownWindow.hide();
    windowManager.showAbove(panel.get());
}

void TeleprompterController::discardPanel() {
    if (!panel) return;
    panel->hide();
    panel.reset();
}

void TeleprompterController::showFullWindow() {
    if (ownWindow.opensInMainWindow && ownWindow.opensInMainWindow())
        return InterpreterViews::show(InterpreterViews::Kind::window, state_.settings(), state_.links(),
                                      state_.workspace());
    if (panel) panel->hide();
    if (ownWindow.show) ownWindow.show();
}

void TeleprompterController::make() {
    auto made = std::make_unique<TeleprompterPanel>(QString::fromStdString(state_.ui().t()("tp.title")));
    TeleprompterPanel* shown = made.get();
    // The view's way back outlives neither the controller nor the panel it sits in.
    auto* view = new TeleprompterView(
        state_.ui(), state_.settings(), state_.models(), state_.links(), state_.workspace(), observed_, commands_,
        speech_, [this] { showFullWindow(); }, shown);
    shown->layout()->addWidget(view);

    // With nothing stored, toRect() gives a null rectangle, which isValid() rejects, so the panel
    // takes the default position.
    const QVariant stored = WindowDefaults::value(defaultsFile, frameKey);
    const QRect kept = stored.toRect();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect frame = initialFrame(kept.isValid() ? std::optional(kept) : std::nullopt,
                                     screen ? std::optional(screen->availableGeometry()) : std::nullopt);
    shown->resize(frame.size());
    shown->move(frame.topLeft());
    shown->frameChanged = [this] { saveFrame(); };
    // The corners' radius is the skin's.
    state_.ui().skin.onChange(shown, [shown] { shown->applyMask(); });
    // The title names the panel to a reader, in the language of the moment.
    state_.ui().texts.onChange(
        shown, [this, shown] { shown->setWindowTitle(QString::fromStdString(state_.ui().t()("tp.title"))); });
    // Until this line saveFrame() sees no panel and writes nothing, so frame changes during the
    // build leave the stored frame alone.
    panel = std::move(made);
}

void TeleprompterController::saveFrame() const {
    if (!panel) return;
    WindowDefaults::setValue(defaultsFile, frameKey, QRect(panel->pos(), panel->size()));
}

}  // namespace tolvex
