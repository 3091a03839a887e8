#include "MainWindow/MainWindowController.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "App/AppData.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "MainWindow/MainView.hpp"
#include "PageKit/AppWindow.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "State/AppState.hpp"
#include "State/WindowDefaults.hpp"

namespace tolvex {

namespace {

constexpr const char* frameKey = "MainWindow";

// Keeps the frame on every move and resize of the window it watches. Once the window manager has framed the window,
// the frame with its title bar is fitted into the available area once more: the first fit knew only the content.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget* window, std::function<void()> keep) : QObject(window), window_(window), keep_(std::move(keep)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (!moved && event->type() != QEvent::WindowActivate) return false;
        if (!framed_ && window_->isVisible() && window_->frameGeometry() != window_->geometry()) {
            framed_ = true;
            fitFrame();
        }
        if (moved) keep_();
        return false;
    }

private:
    void fitFrame() const {
        const QRect frame = window_->frameGeometry();
        const QRect content = window_->geometry();
        const QMargins margins(content.left() - frame.left(), content.top() - frame.top(),
                               frame.right() - content.right(), frame.bottom() - content.bottom());
        const QScreen* screen = window_->screen();
        if (!screen) return;
        const QRect fitted = MainWindowFrames::fitted(frame, screen->availableGeometry());
        if (fitted != frame) window_->setGeometry(fitted.marginsRemoved(margins));
    }

    QWidget* window_;
    std::function<void()> keep_;
    bool framed_ = false;
};

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(QPoint(), MainWindowFrames::preferred);
}

}  // namespace

namespace MainWindowFrames {

QRect fitted(QRect frame, const QRect& available) {
    frame.setSize(frame.size().boundedTo(available.size()));
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.left() + available.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.top() + available.height() - frame.height()));
    return frame;
}

QRect widened(const QRect& frame, const QRect& visible, double extra) {
    const int width = static_cast<int>(
        std::min(frame.width() + extra, static_cast<double>(std::max(visible.width(), frame.width()))));
    const int visibleRight = visible.left() + visible.width();
    const int left =
        frame.left() + width > visibleRight ? std::max(visible.left(), visibleRight - width) : frame.left();
    return {left, frame.top(), width, frame.height()};
}

}  // namespace MainWindowFrames

MainWindowController::MainWindowController(AppState& state)
    : defaultsFile(AppData::defaultsFile("tolvex")), state_(state) {}

MainWindowController::~MainWindowController() { delete window_.data(); }

QWidget* MainWindowController::window() const { return window_; }

void MainWindowController::show() {
    if (!window_) build();
    WindowPresenter::present(window_);
}

void MainWindowController::build() {
    auto* window = new AppWindow;
    window->setObjectName("MainWindow");
    window->setWindowTitle("Tolvex");
    SkinWindows::adopt(window);
    window->windowButtonsCenter = 26;

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(window);
    // The menu names stand on the skin's ground, so they take its text colour, dark ones included.
    kit::followTokenPalette(bar);
    attachMenu(bar);
    layout->setMenuBar(bar);

    auto* view = new MainView(
        state_, [this](SettingsTab tab) { onSettings(tab); }, {initialText, targetOverride, initialGrammar},
        [this] { requestTrust(); });
    auto* host = new HeaderHostingView(view, window);
    host->headerHeight = 52;
    layout->addWidget(host);

    // The preferred size where it fits, centred; a kept frame instead when there is one. Either comes back inside
    // the screen's available area.
    const QRect available = availableArea(window);
    const QByteArray kept = WindowDefaults::value(defaultsFile, frameKey).toByteArray();
    if (!kept.isEmpty() && window->restoreGeometry(kept)) {
        const QRect fitted = MainWindowFrames::fitted(window->geometry(), available);
        if (fitted != window->geometry()) window->setGeometry(fitted);
    } else {
        QRect frame(QPoint(), MainWindowFrames::preferred);
        frame.moveCenter(available.center());
        frame = MainWindowFrames::fitted(frame, available);
        window->resize(frame.size());
        window->move(frame.topLeft());
    }

    new FrameWatch(window, [this] { saveFrame(); });
    window->willClose = [this](AppWindow* closing) { windowWillClose(closing); };
    window_ = window;
    host_ = host;

    QPointer<AppWindow> weak(window);
    state_.workspace().setWidenWindow([weak](double extra) {
        if (!weak || weak->isFullScreen()) return;
        weak->setGeometry(MainWindowFrames::widened(weak->geometry(), availableArea(weak), extra));
    });
}

void MainWindowController::saveFrame() const {
    if (!window_ || !window_->isVisible()) return;
    WindowDefaults::setValue(defaultsFile, frameKey, window_->saveGeometry());
}

void MainWindowController::windowWillClose(AppWindow* window) {
    saveFrame();
    // The content goes with the window: its pages and their work end; the route stays with the app state.
    delete host_.data();
    window_ = nullptr;
    window->deleteLater();
    TaskbarEntry::updateTaskbar(window);
}

}  // namespace tolvex
