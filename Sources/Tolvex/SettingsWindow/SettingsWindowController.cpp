#include "SettingsWindow/SettingsWindowController.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

#include "Kit/A/AAlert.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "PageKit/AppWindow.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "SettingsWindow/OnMainThread.hpp"
#include "SettingsWindow/SettingsRoute.hpp"
#include "SettingsWindow/SettingsView.hpp"
#include "State/AppState.hpp"
#include "State/PermissionsStatus.hpp"

namespace tolvex {

namespace {

constexpr QSize settingsWindowSize(880, 680);

}  // namespace

SettingsWindowController::SettingsWindowController(AppState& state)
    : state_(state), route_(std::make_unique<SettingsRoute>()) {
    askAboutEdits = [](std::shared_ptr<AAlert> alert, QWidget* window, std::function<void(int)> answer) {
        alert->beginSheetModal(window, std::move(answer));
    };
}

SettingsWindowController::~SettingsWindowController() { delete window_.data(); }

QWidget* SettingsWindowController::window() const { return window_.data(); }

SettingsDraft* SettingsWindowController::draft() { return draft_.get(); }

bool SettingsWindowController::edited() const { return draft_ && !draft_->changes().empty(); }

void SettingsWindowController::show(std::optional<SettingsTab> tab, bool localModels,
                                    const std::optional<std::string>& panel) {
    const auto asked = panel ? panel : localModels ? std::optional<std::string>("local") : std::nullopt;
    if (openInMain) {
        (*openInMain)(tab, asked);
        return;
    }
    if (window_) {
        if (edited()) {
            // The edits stay; the window only goes where it was asked to.
            if (tab || asked) route_->go(tab.value_or(SettingsTab::provider), asked);
            raise();
            return;
        }
        closeWindow();  // a window opened again starts from the stored settings
    }
    build(tab, asked);
}

void SettingsWindowController::build(std::optional<SettingsTab> tab, std::optional<std::string> panel) {
    draft_ = std::make_unique<SettingsDraft>(state_.settings());
    route_ = std::make_unique<SettingsRoute>();
    auto* window = new AppWindow();
    const auto title = [this, window] {
        window->setWindowTitle(QString::fromStdString(state_.ui().t()("settings.title")));
    };
    title();
    state_.ui().texts.onChange(window, title);
    window->windowButtonsCenter = 30;
    window->willClose = [this](AppWindow* closing) { windowWillClose(closing); };

    auto* view = new SettingsView(state_.ui(), state_.models(), state_.settings(), state_.shared(), state_.links(),
                                  state_.records(), *draft_, tab.value_or(SettingsTab::provider), std::move(panel),
                                  *route_, new PermissionsStatus());
    view->onSaved = [this](const std::set<std::string>& keys) { onSaved(keys); };
    view->close = [this] { requestClose(nullptr); };
    view->requestTrust = [this] { requestTrust(); };
    // Where the screen is smaller than the window, the window fits it and the content scrolls.
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(view);
    auto* host = new HeaderHostingView(scroll, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);

    window->installEventFilter(this);
    window_ = window;
    SkinWindows::adopt(window);
    place();
    raise();
}

void SettingsWindowController::place() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), settingsWindowSize);
    window_->resize(settingsWindowSize.boundedTo(area.size()));
    window_->move(area.center() - window_->rect().center());
    window_->show();
    // The manager's frame is known once shown: the whole frame keeps within the available area.
    const QRect frame = window_->frameGeometry();
    const QSize extra = frame.size() - window_->size();
    window_->resize(window_->size().boundedTo(area.size() - extra));
    window_->move(area.center() - QRect(QPoint(), window_->frameGeometry().size()).center());
}

void SettingsWindowController::raise() { WindowPresenter::present(window_); }

void SettingsWindowController::closeWindow() {
    if (!window_) return;
    closing_ = true;
    window_->close();
    closing_ = false;
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close && !closing_ && !windowShouldClose()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool SettingsWindowController::windowShouldClose() {
    return onMainThread([this] {
        if (!edited()) return true;
        requestClose(nullptr);
        return false;
    });
}

void SettingsWindowController::windowWillClose(AppWindow* window) {
    onMainThread([this, window] {
        // The close may come from a button of the view itself: the view, its draft and the window go once the
        // event loop is back, and nothing of them is reachable from here on.
        window->removeEventFilter(this);
        window_ = nullptr;
        if (auto* draft = draft_.release()) draft->deleteLater();  // unsaved edits go with the window
        window->deleteLater();
        TaskbarEntry::updateTaskbar(window);
        onClosed();
    });
}

std::shared_ptr<AAlert> SettingsWindowController::question() const {
    auto alert = std::make_shared<AAlert>();
    const auto& t = state_.ui().t();
    alert->messageText = t("settings.unsavedTitle");
    alert->informativeText = t("settings.unsavedText");
    alert->buttons = {{t("common.save")}, {t("settings.dontSave"), true}, {t("common.cancel")}};
    alert->cancelTitle = t("common.cancel");
    if (draft_->hasDuplicateHotkeys()) {
        alert->informativeText += "\n\n" + t("hk.fixDuplicates");
        alert->buttons[0].isEnabled = false;
    }
    return alert;
}

void SettingsWindowController::requestClose(std::function<void(bool)> then) {
    const auto tell = [&then](bool closed) {
        if (then) then(closed);
    };
    if (!window_) return tell(true);
    if (!edited()) {
        closeWindow();
        return tell(true);
    }
    if (AAlert::showing(window_)) return tell(false);  // one question at a time
    QPointer<SettingsWindowController> self(this);
    askAboutEdits(question(), window_, [self, then = std::move(then)](int answer) {
        onMainThread([&] {
            if (self) self->answered(answer, then);
        });
    });
}

void SettingsWindowController::answered(int answer, const std::function<void(bool)>& then) {
    bool closed = false;
    if (answer == AAlert::firstButtonReturn && draft_ && !draft_->hasDuplicateHotkeys()) {
        try {
            const auto keys = draft_->save();
            onSaved(keys);
            closeWindow();
            closed = true;
        } catch (const std::runtime_error&) {
            // The state holds the reason, which the window's footer shows; the edits stay.
        }
    } else if (answer == AAlert::firstButtonReturn + 1) {
        closeWindow();
        closed = true;
    }
    if (then) then(closed);
}

}  // namespace tolvex
