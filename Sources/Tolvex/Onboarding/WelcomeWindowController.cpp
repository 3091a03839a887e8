#include "Onboarding/WelcomeWindowController.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "Onboarding/WelcomeView.hpp"
#include "PageKit/ConfirmPrompt.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelJobs.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

// What a window manager's frame adds before the frame is known: a title bar and thin borders.
const QMargins assumedFrame(2, 38, 2, 2);

// The window: it holds the view, whose steps scroll when the screen is small. A close the user asks of the window
// manager waits for the controller's answer; the app's own closes (the end of the flow, a quit) go at once.
class WelcomeWindow : public QWidget {
public:
    explicit WelcomeWindow(WelcomeWindowController& controller) : controller_(&controller) {
        setWindowTitle(QStringLiteral("Tolvex"));
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
    }

    WelcomeView* view() const { return view_; }

    // Shows `view` in place of the one shown, which goes at the next turn of the event loop.
    void setView(WelcomeView* view) {
        if (view_) {
            layout_->removeWidget(view_);
            view_->hide();
            view_->deleteLater();
        }
        view_ = view;
        if (view) layout_->addWidget(view);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (event->spontaneous() && controller_ && !controller_->mayCloseNow()) {
            event->ignore();
            return;
        }
        QWidget::closeEvent(event);
        if (controller_) controller_->windowWillClose(this);
        deleteLater();
    }

private:
    QPointer<WelcomeWindowController> controller_;
    QVBoxLayout* layout_;
    QPointer<WelcomeView> view_;
};

}  // namespace

WelcomeWindowController::WelcomeWindowController(const InterfaceState& ui, SettingsState& settings, ModelsState& models,
                                                 WorkspaceRoute& workspace, ServiceLinks& links)
    : ui_(ui), settings_(settings), models_(models), workspace_(workspace), links_(links) {
    // A new skin builds the view again from the values it was opened with.
    ui.skin.onChange(this, [this] {
        if (!window_) return;
        static_cast<WelcomeWindow*>(window_.data())->setView(makeView());
    });
}

WelcomeWindowController::~WelcomeWindowController() {
    if (window_) delete window_.data();
}

QWidget* WelcomeWindowController::window() const { return window_; }

WelcomeView* WelcomeWindowController::view() const {
    if (!window_) return nullptr;
    return static_cast<WelcomeWindow*>(window_.data())->view();
}

bool WelcomeWindowController::isDue() const { return !settings_.store().flag(SettingsKeys::welcomeDone); }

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
        // Only the end of the flow ends it for good: a window closed before comes back at the next start.
        if (self->isDue()) self->settings_.save({{"welcomeDone", true}});
        if (self->window_) self->window_->close();
    };
    auto saved = [self](const std::set<std::string>& keys) {
        if (self) self->changed.insert(keys.begin(), keys.end());
    };
    return new WelcomeView(ui_, settings_, models_, workspace_, links_, mode_, start_, std::move(finish),
                           std::move(saved), models_.modelJobs());
}

void WelcomeWindowController::show(std::optional<Mode> mode, Step step, bool firstStepToo) {
    if (!window_) {
        auto* window = new WelcomeWindow(*this);
        SkinWindows::adopt(window);
        mode_ = mode;
        start_ = mode || firstStepToo ? step : Step::mode;
        window->setView(makeView());
        window->view()->setFocus();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, width, height);
        window->resize(fitted(available, assumedFrame, window->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
        // A window manager places the frame's corner where the window is moved: the frame is what is centred.
        window->move(available.center() - QRect(QPoint(), window->size().grownBy(assumedFrame)).center());
        window_ = window;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool WelcomeWindowController::mayCloseNow() {
    if (!isDue()) return true;
    if (asking_) return false;
    asking_ = true;
    const Localizer& t = ui_.t();
    ConfirmPrompt::ask(
        // Finishing later loses nothing: the question is not drawn as a destructive one.
        {t("welcome.later.title"), t("welcome.later.text"), t("welcome.later.action"), t("welcome.later.stay"), false},
        [self = QPointer(this)](bool later) {
            if (!self) return;
            self->asking_ = false;
            if (later && self->window_) self->window_->close();
        });
    return false;
}

void WelcomeWindowController::windowWillClose(QWidget* closing) {
    if (window_) {
        static_cast<WelcomeWindow*>(window_.data())->setView(nullptr);
        window_ = nullptr;
    }
    TaskbarEntry::updateTaskbar(closing);
    auto keys = std::exchange(changed, {});
    MainQueue::shared()->post([self = QPointer(this), keys = std::move(keys)] {
        if (self) self->onClosed(keys);
    });
}

}  // namespace tolvex
