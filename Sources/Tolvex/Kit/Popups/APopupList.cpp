#include "Kit/Popups/APopupList.hpp"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Popups/PopupPlacement.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

std::string& prompt() {
    static std::string text = "Search";
    return text;
}

// A press that closed a list, handed on at once to the window under the pointer as if the list had not been there:
// the widget under it is pressed now, so the release that follows completes its click. Returns the window the press
// went to.
QWindow* pressAgain(QWidget* under, const QMouseEvent& press) {
    QWidget* target = under->window();
    QWindow* handle = target->windowHandle();
    if (handle == nullptr) return nullptr;
    if (!target->isActiveWindow()) target->activateWindow();
    const QPointF local = handle->mapFromGlobal(press.globalPosition().toPoint());
    QMouseEvent again(QEvent::MouseButtonPress, local, local, press.globalPosition(), press.button(), press.buttons(),
                      press.modifiers(), press.pointingDevice());
    again.setTimestamp(press.timestamp());
    QCoreApplication::sendEvent(handle, &again);
    return handle;
}

// The release of the left button at `global`, sent to the window a press was handed to.
void releaseAgain(QWindow* handle, QPointF global) {
    const QPointF local = handle->mapFromGlobal(global);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &release);
}

// The major opcode of the X input extension on Qt's connection, 0 when there is none.
std::uint8_t inputExtensionOpcode() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return 0;
    static const std::uint8_t opcode = [x11] {
        const char name[] = "XInputExtension";
        xcb_connection_t* connection = x11->connection();
        std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
            xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr),
            &std::free);
        return reply && reply->present ? reply->major_opcode : std::uint8_t(0);
    }();
    return opcode;
}

// Where an X button release addressed to `window` happened, as the server sent it (core or input extension 2);
// nothing for any other event.
std::optional<QPointF> releaseIn(WId window, const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto kind = event->response_type & 0x7f;
    if (kind == XCB_BUTTON_RELEASE) {
        const auto* release = static_cast<const xcb_button_release_event_t*>(message);
        if (release->event != window) return std::nullopt;
        return QPointF(release->root_x, release->root_y);
    }
    if (kind != XCB_GE_GENERIC) return std::nullopt;
    const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
    constexpr std::uint16_t buttonRelease = 5;
    if (generic->extension != inputExtensionOpcode() || generic->event_type != buttonRelease) return std::nullopt;
    // An XI2 device event as xcb stores it: the event window at byte 24, the root position in 16.16 fixed point at
    // bytes 36 and 40 (after the four bytes xcb inserts at 32).
    const auto* bytes = static_cast<const unsigned char*>(message);
    std::uint32_t target = 0;
    std::int32_t x = 0, y = 0;
    std::memcpy(&target, bytes + 24, sizeof target);
    std::memcpy(&x, bytes + 36, sizeof x);
    std::memcpy(&y, bytes + 40, sizeof y);
    if (target != window) return std::nullopt;
    return QPointF(x / 65536.0, y / 65536.0);
}

// Hears the X button releases addressed to one window while it is installed.
class ReleaseWatch : public QAbstractNativeEventFilter {
public:
    explicit ReleaseWatch(std::function<void(QPointF)> released) : released_(std::move(released)) {}
    ~ReleaseWatch() override { stop(); }
    ReleaseWatch(const ReleaseWatch&) = delete;
    ReleaseWatch& operator=(const ReleaseWatch&) = delete;

    void start(WId window) {
        window_ = window;
        qApp->installNativeEventFilter(this);
    }
    void stop() {
        if (qApp) qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        if (const auto at = releaseIn(window_, message)) released_(*at);
        return false;
    }

private:
    std::function<void(QPointF)> released_;
    WId window_ = 0;
};

// The frameless popup window that holds one list. Qt routes the keys of all our windows to an open popup, so they
// reach the list whatever has the focus; a press outside closes it and then still reaches the widget under the
// pointer.
class ListPanel : public QWidget {
public:
    // Why a panel closed: a press outside (in one of our windows, or in none), a pick or Escape, or anything else
    // (another list, the app going inactive).
    enum class Why { clickedIn, done, elsewhere };
    struct Reason {
        Why why{};
        QPointer<QWidget> window{};
    };

    // `anchor` is the widget the list drops from, in the window `owner`.
    ListPanel(QWidget* owner, QWidget* anchor)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), owner_(owner), anchor_(anchor) {
        setAttribute(Qt::WA_TranslucentBackground);
        // Qt 6.4 replays a press outside a popup only when its pointer grab took, and on xcb as offscreen it does
        // not: the press would be lost. The panel hands it on itself instead, so it arrives exactly once.
        setAttribute(Qt::WA_NoMouseReplay);
        kit::forceAppearance(this, kit::appearanceOf(owner));
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) dismiss({Why::elsewhere});
        });
    }

    QWidget* owner() const { return owner_; }
    void setView(APopupListView* view) { view_ = view; }
    void setOnClose(std::function<void(const Reason&)> onClose) { onClose_ = std::move(onClose); }

    // The first call hides the panel for good, drops the list and reports why; later calls do nothing.
    void dismiss(const Reason& reason) {
        if (closed_) return;
        closed_ = true;
        hide();
        if (view_) view_->deleteLater();
        if (onClose_) onClose_(reason);
        // The release of a press that closed the list may still come to the list's window, taken by its pointer
        // grab before the grab ended; Qt hands it from there to the widget pressed through the list. The window
        // stays until the buttons are up.
        if (QGuiApplication::mouseButtons() == Qt::NoButton) return deleteLater();
        qApp->installEventFilter(this);
        // Qt drops that release when it reads it only after the list has hidden: the X server still addresses it
        // to the list's window, and the list hands it on itself.
        releaseWatch_.start(winId());
    }

    // Without a compositor the clear corners would show black: cut the window to the card.
    void maskIfOpaque() {
        if (!kit::glassAvailable())
            setMask(QRegion(kit::roundedPath(rect(), kit::metrics::popupList::radius).toFillPolygon().toPolygon()));
    }

protected:
    // Qt closes a popup on a press outside it; the panel notes where the press went and, once closed, hands the
    // press on to the widget under the pointer. A press on the widget the list drops from only closes the list:
    // handed on, its click would open the list again at once.
    void mousePressEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint())) return QWidget::mousePressEvent(event);
        QPointer<QWidget> under = QApplication::widgetAt(event->globalPosition().toPoint());
        pressedIn_ = Reason{Why::clickedIn, under ? under->window() : nullptr};
        const bool onAnchor = under && anchor_ && (under == anchor_ || anchor_->isAncestorOf(under));
        QWidget::mousePressEvent(event);
        if (under && !onAnchor) handedTo_ = pressAgain(under, *event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            handedTo_ = nullptr;  // Qt delivers the release itself
            if (QGuiApplication::mouseButtons() == Qt::NoButton) finish();
        }
        return QWidget::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!view_ || !view_->handleKey(event->key())) QWidget::keyPressEvent(event);
    }

    // Qt closed the popup: after a press outside, or on its own (the window system taking it away), which counts
    // as elsewhere.
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        dismiss(pressedIn_.value_or(Reason{Why::elsewhere}));
    }

private:
    // Once the grabbed release has been read: unless Qt delivered it after all, the window the press went to gets
    // it from here.
    void releasedInList(QPointF global) {
        QMetaObject::invokeMethod(
            this,
            [this, global] {
                if (handedTo_) releaseAgain(handedTo_, global);
                handedTo_ = nullptr;
                finish();
            },
            Qt::QueuedConnection);
    }

    void finish() {
        releaseWatch_.stop();
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> owner_;
    QPointer<QWidget> anchor_;
    QPointer<APopupListView> view_;
    std::function<void(const Reason&)> onClose_;
    std::optional<Reason> pressedIn_;
    QPointer<QWindow> handedTo_;  // the window a press outside went to, until its release has come
    ReleaseWatch releaseWatch_{[this](QPointF global) { releasedInList(global); }};
    bool closed_ = false;
};

QPointer<ListPanel>& openPanel() {
    static QPointer<ListPanel> panel;
    return panel;
}

// After a list closed without a pick: an owner that did not get the focus back hears that it lost it.
void tellResigned(const QPointer<QWidget>& owner) {
    QTimer::singleShot(0, owner, [owner] {
        if (!owner || owner->isActiveWindow()) return;
        if (auto* resigned = dynamic_cast<PopupOwner*>(owner.data())) resigned->popupOwnerResigned();
    });
}

// A list closed from the keyboard hands the focus back to the control it dropped from, so the keys go on from there.
void focusAnchor(QWidget* anchor) {
    if (anchor && anchor->isVisible() && anchor->isEnabled() && (anchor->focusPolicy() & Qt::TabFocus))
        anchor->setFocus(Qt::PopupFocusReason);
}

void closed(ListPanel* panel, const QPointer<QWidget>& owner, const QPointer<QWidget>& anchor,
            const ListPanel::Reason& reason) {
    if (openPanel() == panel) openPanel() = nullptr;
    if (!owner || !owner->isVisible()) return;
    switch (reason.why) {
        case ListPanel::Why::done:
            owner->activateWindow();
            if (kit::keyboardInUse()) focusAnchor(anchor);
            break;
        case ListPanel::Why::clickedIn:
            // A press in the owner gives it the focus by itself.
            if (reason.window != owner) tellResigned(owner);
            break;
        case ListPanel::Why::elsewhere:
            tellResigned(owner);
            break;
    }
}

std::optional<QRectF> screenArea(QWidget* over) {
    auto* screen = over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    return QRectF(screen->availableGeometry());
}

}  // namespace

std::string APopupList::searchPrompt() { return prompt(); }

void APopupList::setSearchPrompt(std::string text) { prompt() = std::move(text); }

QWidget* APopupList::openOwner() { return openPanel() ? openPanel()->owner() : nullptr; }

void APopupList::show(QWidget* over, std::vector<AMenuEntry> entries, std::optional<double> minWidth) {
    if (QPointer<ListPanel> previous = openPanel()) {
        openPanel() = nullptr;
        previous->dismiss({ListPanel::Why::elsewhere});
    }
    if (over == nullptr || !over->isVisible()) return;
    // How the list closes decides where the focus goes.
    kit::watchKeyboardUse();

    QPointer<QWidget> owner = over->window();
    const QRectF anchor(over->mapToGlobal(QPoint(0, 0)), QSizeF(over->size()));
    const auto screen = screenArea(over);
    const double width = PopupPlacement::width(anchor, minWidth);
    const double maxHeight = PopupPlacement::maxHeight(anchor, PopupPlacement::area(anchor, screen));

    auto* panel = new ListPanel(owner, over);
    QPointer<ListPanel> guarded = panel;
    // The panel is gone and the owner has the focus back before the action runs, so an action may open a list.
    auto pick = [guarded](const AMenuEntry* entry) {
        const auto action = entry ? entry->action : nullptr;
        if (guarded) guarded->dismiss({ListPanel::Why::done});
        if (action) action();
    };
    auto* view = new APopupListView(std::move(entries), maxHeight, std::move(pick), panel);
    panel->setView(view);
    panel->setOnClose([panel, owner, anchor = QPointer<QWidget>(over)](const ListPanel::Reason& reason) {
        closed(panel, owner, anchor, reason);
    });

    const QRectF frame = PopupPlacement::frame(anchor, screen, minWidth, view->heightFor(int(width)));
    panel->setGeometry(frame.toRect());
    view->setGeometry(panel->rect());
    panel->maskIfOpaque();
    openPanel() = panel;
    panel->show();
}

}  // namespace tolvex
