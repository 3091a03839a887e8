/*
 * Creates the interpreter's window lazily, decides through the rules what a show or toggle request
 * does, and tears the run down when the window closes. `show` and `toggle` gather the current
 * window state, service status and resume offer, hand them to the rules and pass the resulting
 * step to `run`. `open` wires the view, the saved frame and the close callback together, and
 * `window_` marks whether a window exists. A close goes through `windowWillClose`, which clears
 * `window_` at once, so a later request builds a fresh window even while the old one awaits
 * deletion.
 */
#include "InterpreterWindow/InterpreterWindowController.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "App/AppData.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InterpreterKit/TeleprompterSwitch.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterLiveSession.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterWindow/InterpreterWindowView.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "PageKit/AppWindow.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "State/AppState.hpp"
#include "State/WindowDefaults.hpp"

namespace tolvex {

namespace {

namespace rules = InterpreterWindowRules;

// Read in `open` and written in `saveFrame`; the two must share it or a saved frame isn't found.
constexpr const char* frameKey = "InterpreterWindow";

// Keeps the window's frame in the defaults file after every move and resize, as the next window's start.
class FrameKeeper : public QObject {
public:
    // Being the window's child, the keeper is deleted with the window and needs no owner of its
    // own.
    FrameKeeper(QWidget* window, std::function<void()> save) : QObject(window), save_(std::move(save)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) save_();
        // False lets the event go on to the window, which still needs it for its own layout.
        return false;
    }

private:
    std::function<void()> save_;
};

}  // namespace

InterpreterWindowController::InterpreterWindowController(AppState& state, const InterpreterObserved& observed,
                                                         InterpreterCommands& commands, InterpreterSpeech& speech,
                                                         const InterpreterLiveSession& live)
    : defaultsFile(AppData::defaultsFile("tolvex")),
      state_(state),
      observed_(observed),
      commands_(commands),
      speech_(speech),
      live_(live) {}

// The window is made without a parent, so it is freed here; with none open the delete of null does
// nothing.
InterpreterWindowController::~InterpreterWindowController() { delete window_.data(); }

QWidget* InterpreterWindowController::window() const { return window_; }

InterpreterWindowView* InterpreterWindowController::view() const {
    if (!window_) return nullptr;
    const auto* host = window_->findChild<HeaderHostingView*>();
    // The cast relies on `open` giving the host an InterpreterWindowView as its root.
    return host ? static_cast<InterpreterWindowView*>(host->rootView()) : nullptr;
}

void InterpreterWindowController::applyOnTop(QWidget* window, bool onTop) {
    // setWindowFlags would hide a shown window: its native window takes the hint in place.
    if (QWindow* handle = window->windowHandle(); handle && window->isVisible())
        handle->setFlag(Qt::WindowStaysOnTopHint, onTop);
    else
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    X11PanelWindow::showOnAllDesktops(window, onTop);
}

void InterpreterWindowController::open() {
    if (!window_) {
        auto* window = new AppWindow;
        const auto title = [this, window] {
            window->setWindowTitle(QString::fromStdString(state_.ui().t()("interp.title")));
        };
        title();
        state_.ui().texts.onChange(window, title);
        SkinWindows::adopt(window);
        window->windowButtonsCenter = windowButtonsCenter;
        window->setMinimumSize(rules::minimumSize);

        // Callbacks stored in the view, the keeper and the window check this pointer, as they
        // could run after the controller is gone.
        const QPointer self(this);
        auto* view = new InterpreterWindowView(
            state_.ui(), state_.settings(), state_.models(), state_.records().clock(), state_.workspace(),
            state_.links(), state_.account(), observed_, commands_, speech_, live_,
            [self](SettingsTab tab) {
                if (self) self->openSettings(tab);
            },
            [self] {
                if (self) self->openModels();
            });
        auto* host = new HeaderHostingView(view, window);
        host->headerHeight = headerHeight;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);

        // A missing entry converts to an invalid rectangle, which is passed on as no saved frame
        // and leads to a centred window.
        const QRect saved = WindowDefaults::value(defaultsFile, frameKey).toRect();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), rules::contentSize);
        // A frame is kept as the window's position (the manager's frame included) and its content size.
        const QRect frame = rules::placement(saved.isValid() ? std::optional(saved) : std::nullopt, available);
        window->resize(frame.size());
        window->move(frame.topLeft());
        new FrameKeeper(window, [self] {
            if (self) self->saveFrame();
        });

        window->willClose = [self](AppWindow* closing) {
            if (self) self->windowWillClose(closing);
        };
        window_ = window;
        applyOnTop(window, rules::onTop(state_.settings().store()));
    }
    WindowPresenter::present(window_);
}

void InterpreterWindowController::saveFrame() const {
    if (!window_) return;
    WindowDefaults::setValue(defaultsFile, frameKey, QRect(window_->pos(), window_->size()));
}

rules::WindowState InterpreterWindowController::windowState() const {
    if (!window_) return rules::WindowState::none;
    // A visible window without the focus counts as background, so a toggle raises it instead of
    // closing it.
    const bool front = window_->isVisible() && !window_->isMinimized() && window_->isActiveWindow();
    return front ? rules::WindowState::front : rules::WindowState::background;
}

// The rules yield the opener steps just when `openInMainWindow` is set, and `present` or `close`
// just when a window exists, so neither is tested again here.
void InterpreterWindowController::run(rules::Step step) {
    switch (step) {
        case rules::Step::opener:
            (*openInMainWindow)();
            return;
        case rules::Step::openerAndBegin:
            (*openInMainWindow)();
            commands_.begin();
            return;
        case rules::Step::present:
            WindowPresenter::present(window_);
            return;
        case rules::Step::close:
            window_->close();
            return;
        case rules::Step::openAndBegin:
            open();
            commands_.begin();
            return;
    }
}

void InterpreterWindowController::show() {
    run(rules::show(openInMainWindow.has_value(), windowState(), observed_.status(),
                    observed_.resumeOffer().has_value()));
}

void InterpreterWindowController::toggle() {
    run(rules::toggle(openInMainWindow.has_value(), windowState(), observed_.status(),
                      observed_.resumeOffer().has_value()));
}

void InterpreterWindowController::windowWillClose(AppWindow* closing) {
    // The teleprompter goes with the window.
    if (state_.links().teleprompter) state_.links().teleprompter->discardPanel();
    // Stopping comes before clearing, so the transcript is emptied after the run has been told to
    // end.
    commands_.stop();
    // A saved session keeps its transcript on screen for the next window.
    if (!live_.saves()) commands_.clear();
    if (window_) {
        // The old window can't end a run begun in its successor while it waits for deletion.
        window_->willClose = [](AppWindow*) {};
        // Deferred, because the window is still inside its own close handling.
        window_->deleteLater();
        window_ = nullptr;
    }
    // `window_` is null by now, but `closing` stays valid until the event loop runs the deletion.
    TaskbarEntry::updateTaskbar(closing);
}

}  // namespace tolvex
