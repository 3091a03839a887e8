/*
 * Runs the tray icon with a menu built from the app state and a repeated measurement of the app's
 * usage. Each later measurement is taken on the sampling queue, posted to the main queue and
 * stored there, and the whole menu is then rebuilt unless it is open. Between rebuilds, state
 * signals update just the save-problem and update items, through pointers that each rebuild sets
 * anew.
 */
#include "MenuBar/TrayIconController.hpp"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <cstdio>

#include "Concurrency/MainQueue.hpp"
#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationService.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "MenuBar/UsageTexts.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

// The app's mark until it has a drawn one: a white "T" on a rounded blue square.
QIcon trayIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2f, 0x6f, 0xeb));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(pixmap.rect().adjusted(2, 2, -2, -2), 14, 14);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, "T");
    return QIcon(pixmap);
}

}  // namespace

TrayIconController::TrayIconController(AppState& state, Sampler sample, Scheduler every)
    : onQuit([] { QCoreApplication::quit(); }),
      state_(state),
      menu_(std::make_unique<QMenu>()),
      tray_(std::make_unique<QSystemTrayIcon>(trayIcon())),
      sample_(std::move(sample)) {
    // The tray icon does not take ownership of its menu; `menu_` keeps it.
    tray_->setContextMenu(menu_.get());
    const auto activated = [this](QSystemTrayIcon::ActivationReason why) {
        // Only a plain click counts; other reasons, such as the context menu being asked for, are
        // ignored.
        if (why == QSystemTrayIcon::Trigger) onActivated();
    };
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, menu_.get(), activated);
    // refresh reads this flag, so that a measurement landing while the menu is open does not clear
    // the items in use.
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { menuOpen_ = true; });
    QObject::connect(menu_.get(), &QMenu::aboutToHide, menu_.get(), [this] { menuOpen_ = false; });
    if (!sample_) {
        // Each sampling job copies `sample_`; the shared pointer makes all the copies use one
        // monitor and so one starting point.
        auto monitor = std::make_shared<ProcessUsageMonitor>(state_.modelsDir());
        sample_ = [monitor] { return monitor->sample(); };
    }
    // The first measurement only sets the monitor's starting point.
    sampler_.async([sample = sample_] { sample(); });
    rebuild();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        std::fprintf(stderr, "Tolvex: the desktop has no system tray yet; the icon shows when one appears\n");
    tray_->show();
    // Connected after the first rebuild, because showSaveProblem uses its item without a null
    // check.
    QObject::connect(&state_, &AppState::updateChanged, menu_.get(), [this] { showUpdateItem(); });
    QObject::connect(&state_, &AppState::updateCheckChanged, menu_.get(), [this] { showUpdateItem(); });
    QObject::connect(&state_, &AppState::settingsSaveErrorChanged, menu_.get(), [this] { showSaveProblem(true); });
    if (every) {
        // The scheduler may hold this callback longer than the controller lives; the weak pointer
        // then makes a late tick do nothing.
        every(sampleSeconds, [alive = std::weak_ptr<bool>(alive_), this] {
            if (alive.lock()) refresh();
        });
    } else {
        timer_.setInterval(int(sampleSeconds * 1000));
        QObject::connect(&timer_, &QTimer::timeout, menu_.get(), [this] { refresh(); });
        timer_.start();
    }
}

// The measurement runs on the sampling queue; its answer is taken on the main thread, and the menu is rebuilt with
// it unless it is open. A measurement that fails keeps the last one.
void TrayIconController::refresh() {
    // The job works on its own copy of the sampler and leaves `this` alone until back on the main
    // thread, where `alive` is checked first. A controller destroyed in the meantime just loses
    // the answer.
    sampler_.async([sample = sample_, alive = std::weak_ptr<bool>(alive_), this] {
        auto measured = sample();
        MainQueue::shared()->post([alive, this, measured = std::move(measured)] {
            if (!alive.lock()) return;
            if (measured) latest_ = measured;
            if (!menuOpen_) rebuild();
        });
    });
}

void TrayIconController::showSaveProblem(bool announce) {
    const auto& problem = state_.settingsSaveError();
    const QString text = problem ? QString::fromStdString(*problem) : QString();
    saveProblem_->setText(text);
    saveProblem_->setVisible(problem.has_value());
    const QString name = QString::fromStdString(state_.t()("tray.tooltip"));
    tray_->setToolTip(problem ? name + "\n" + text : name);
    // The notice appears only when the error signal asks for it. A rebuild passes false, or the
    // same problem would be announced after each measurement.
    if (announce && problem) tray_->showMessage("Tolvex", text, QSystemTrayIcon::Warning);
}

void TrayIconController::showUpdateItem() {
    // There is no item before the first rebuild has made one.
    if (!update_) return;
    const auto item = updateItem(state_);
    update_->setText(QString::fromStdString(item.title));
    update_->setEnabled(item.enabled);
    update_->setVisible(state_.update().has_value());
}

TrayIconController::~TrayIconController() = default;

TrayIconController::UpdateItem TrayIconController::updateItem(const AppState& state) {
    const bool checking = state.updateCheck() == AppState::UpdateCheck::checking;
    // A found update puts its version in the title; without one the general title is used. In both
    // cases the item is disabled while a check runs.
    if (const auto& found = state.update()) {
        return {state.t()("upd.available", {{"version", found->version}}) + "…", !checking};
    }
    return {state.t()("upd.menu"), !checking};
}

std::string TrayIconController::keyCaps(const AppState& state, std::string_view key) {
    // A missing setting and an empty one both mean no hotkey, and give no caps.
    const std::string accelerator = state.settings().string(key).value_or("");
    if (accelerator.empty()) return {};
    std::string caps;
    // A space goes before each cap but the first: "Ctrl" and "K" give "Ctrl K".
    for (const std::string& cap : Hotkey::keycaps(accelerator)) caps += (caps.empty() ? "" : " ") + cap;
    return caps;
}

QAction* TrayIconController::addAction(const std::string& title, std::function<void()> action) {
    QAction* item = menu_->addAction(QString::fromStdString(title));
    // The item is the connection's context, so the connection ends when the menu is cleared and
    // the item deleted.
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
    return item;
}

// The hotkey's caps stand in the menu's shortcut column, flush right.
QAction* TrayIconController::addKeyed(const std::string& title, std::string_view hotkey, std::function<void()> action) {
    const std::string caps = keyCaps(state_, hotkey);
    // Text after the tab is only shown; unlike the setShortcut calls in rebuild, it registers no
    // key.
    return addAction(caps.empty() ? title : title + "\t" + caps, std::move(action));
}

void TrayIconController::addUsage() {
    // Holds until a first measurement succeeds, as a failed one leaves `latest_` empty.
    if (!latest_) {
        menu_->addAction(QString::fromStdString(state_.t()("tray.usageMeasuring")))->setEnabled(false);
        return;
    }
    QMenu* parts = menu_->addMenu(QString::fromStdString(UsageTexts::summary(state_, *latest_)));
    for (const std::string& line : UsageTexts::partLines(state_, *latest_))
        parts->addAction(QString::fromStdString(line))->setEnabled(false);
}

void TrayIconController::rebuild() {
    const Localizer& t = state_.t();
    // Clearing deletes the actions the menu owns, so `saveProblem_` and `update_` must both be set
    // again before this method returns.
    menu_->clear();
    // Disabled: it only tells. Hidden while every save succeeds.
    saveProblem_ = menu_->addAction(QString());
    saveProblem_->setEnabled(false);
    showSaveProblem(false);

    const DictationService* dictation = state_.dictation();
    const bool recording = dictation && dictation->phase() == DictationService::Phase::recording;
    const InterpreterService* interpreter = state_.interpreter();
    const bool listening = interpreter && interpreter->status() == InterpreterService::Status::listening;
    addKeyed(t("ws.menuQuick"), "hotkey", [this] { onQuickTranslate(); });
    addKeyed(t("ws.menuGrammar"), "grammarHotkey", [this] { onGrammar(); });
    addKeyed(t(recording ? "ws.menuDictating" : "ws.page.dictation"), "dictationHotkey", [this] { onDictation(); });
    addKeyed(t("ws.page.interpreter") + (listening ? " \u00B7 " + t("ws.listening") : ""), "interpreterHotkey",
             [this] { onInterpreter(); });
    menu_->addSeparator();
    addUsage();
    // Made with an empty title; showUpdateItem then fills in the text and state, and hides the
    // item when there is no update.
    update_ = addAction({}, [this] { state_.openUpdate(); });
    showUpdateItem();
    menu_->addSeparator();
    addAction(t("ws.menuOpen"), [this] { onOpenMain(); });
    addAction(t("ws.menuSettings"), [this] { onSettings(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addAction(t("tray.quit"), [this] { onQuit(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

}  // namespace tolvex
