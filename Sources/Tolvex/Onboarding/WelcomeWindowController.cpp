#include "Onboarding/WelcomeWindowController.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Kit/Look.hpp"
#include "Kit/SkinWindows.hpp"
#include "MainWindow/DockIcon.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "Shell/AppState.hpp"

namespace tolvex {

namespace {

// What a window manager's frame adds before the frame is known: a title bar and thin borders.
const QMargins assumedFrame(2, 38, 2, 2);

// The window: its content scrolls when the screen is smaller than the view; closing it ends the flow.
class WelcomeWindow : public QWidget {
public:
    explicit WelcomeWindow(WelcomeWindowController& controller) : controller_(&controller) {
        setWindowTitle(QStringLiteral("Tolvex"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        scroll = new QScrollArea(this);
        // The steps take the keys (Return, Escape) themselves: the scroll area would keep and drop them.
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        kit::followTokenPalette(scroll);
        layout->addWidget(scroll);
    }

    QScrollArea* scroll;

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (controller_) controller_->windowWillClose(this);
        deleteLater();
    }

private:
    QPointer<WelcomeWindowController> controller_;
};

}  // namespace

WelcomeWindowController::WelcomeWindowController(AppState& state)
    : state_(state), downloads_(std::make_unique<WelcomeDownloads>(state)) {
    // A new skin builds the view again from the values it was opened with.
    connect(&state, &AppState::skinChanged, this, [this] {
        if (!window_) return;
        auto* scroll = static_cast<WelcomeWindow*>(window_.data())->scroll;
        if (auto* old = scroll->takeWidget()) old->deleteLater();
        scroll->setWidget(makeView());
    });
}

WelcomeWindowController::~WelcomeWindowController() {
    if (window_) delete window_.data();
}

QWidget* WelcomeWindowController::window() const { return window_; }

WelcomeView* WelcomeWindowController::view() const {
    if (!window_) return nullptr;
    return static_cast<WelcomeView*>(static_cast<WelcomeWindow*>(window_.data())->scroll->widget());
}

bool WelcomeWindowController::isDue() const {
    const auto done = state_.settings()["welcomeDone"];
    return !(done && done->is_boolean() && done->get<bool>());
}

QSize WelcomeWindowController::fitted(const QRect& available, const QMargins& frame, int scrollBar) {
    const int roomWidth = available.width() - frame.left() - frame.right();
    const int roomHeight = available.height() - frame.top() - frame.bottom();
    // Content that scrolls up and down leaves its full width beside the scroll bar where there is room for both.
    const int wanted = roomHeight < height ? width + scrollBar : width;
    return {std::min(wanted, roomWidth), std::min(height, roomHeight)};
}

WelcomeView* WelcomeWindowController::makeView() {
    const QPointer self(this);
    auto finish = [self](const std::set<std::string>& keys) {
        if (!self) return;
        self->changed.insert(keys.begin(), keys.end());
        if (self->window_) self->window_->close();
    };
    auto saved = [self](const std::set<std::string>& keys) {
        if (self) self->changed.insert(keys.begin(), keys.end());
    };
    return new WelcomeView(state_, mode_, start_, std::move(finish), std::move(saved), *downloads_);
}

void WelcomeWindowController::show(std::optional<Mode> mode, Step step, bool firstStepToo) {
    if (!window_) {
        auto* window = new WelcomeWindow(*this);
        SkinWindows::adopt(window);
        mode_ = mode;
        start_ = mode || firstStepToo ? step : Step::mode;
        window->scroll->setWidget(makeView());
        window->scroll->widget()->setFocus();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, width, height);
        window->resize(fitted(available, assumedFrame, window->scroll->verticalScrollBar()->sizeHint().width()));
        window->move(available.center() - window->rect().center());
        window_ = window;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void WelcomeWindowController::windowWillClose(QWidget* closing) {
    if (window_) {
        if (auto* view = static_cast<WelcomeWindow*>(window_.data())->scroll->takeWidget()) view->deleteLater();
        window_ = nullptr;
    }
    // Closing ends the flow for good, whichever way it was closed; a snapshot run leaves it as it was.
    if (isDue() && !DebugEnvironment::value("TOLVEX_SNAPSHOT")) state_.save({{"welcomeDone", true}});
    DockIcon::updateDock(closing);
    auto keys = std::exchange(changed, {});
    MainQueue::shared()->post([self = QPointer(this), keys = std::move(keys)] {
        if (self) self->onClosed(keys);
    });
}

}  // namespace tolvex
