/*
 * Builds the status menu and the menu panel from the app's state and keeps the load figures fresh.
 * A timer or the given scheduler calls refresh(), which measures on the sampling queue and posts
 * the answer to the main thread, where latest_ is replaced and rebuild() fills the menu anew. The
 * menu and the panel share menuOpen_, which holds that rebuild back while either is open. Save
 * results and update changes go straight to their own rows between rebuilds.
 */
#include "Tray/TrayIconController.hpp"

#include <QCoreApplication>
#include <QIcon>
#include <QMenu>

#include "Concurrency/MainQueue.hpp"
#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationService.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "PageKit/DictationWatch.hpp"
#include "Settings/SharedData.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"
#include "State/UpdatesState.hpp"
#include "Tray/MenuPanelView.hpp"
#include "Tray/UpdateMenuRow.hpp"
#include "Tray/UsageTexts.hpp"

namespace tolvex {

namespace {

// The app's mark, from the resources beside the shared data.
QIcon trayMark() {
    return QIcon(QString::fromStdString((SharedData::resourceFile().parent_path() / "tray.svg").string()));
}

}  // namespace

TrayIconController::TrayIconController(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                                       ServiceLinks& links, WorkspaceRoute& workspace, UpdatesState& updates,
                                       Sampler sample, Scheduler every, std::unique_ptr<TrayIconSlot> item)
    : onQuit([] { QCoreApplication::quit(); }),
      ui_(ui),
      settings_(settings),
      models_(models),
      links_(links),
      workspace_(workspace),
      updates_(updates),
      menu_(std::make_unique<QMenu>()),
      item_(std::move(item)),
      sample_(std::move(sample)) {
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { menuOpen_ = true; });
    QObject::connect(menu_.get(), &QMenu::aboutToHide, menu_.get(), [this] { menuOpen_ = false; });
    updates_.update.onChange(menu_.get(), [this] { showUpdateItem(); });
    updates_.updateCheck.onChange(menu_.get(), [this] { showUpdateItem(); });
    settings_.lastSave.onChange(menu_.get(), [this] { showSaveProblem(true); });
    if (!item_) {
        // Drops a given sampler too: neither the first measurement nor the timer below is reached
        // without an item.
        sample_ = nullptr;
        rebuild();
        return;
    }
    // The tray's own item opens the panel; another holder shows the menu.
    if (dynamic_cast<TrayIcon*>(item_.get()))
        item_->onClick = [this, alive = std::weak_ptr<bool>(alive_)](const QRect& icon) {
            if (alive.lock()) showPanel(icon);
        };
    item_->menu = menu_.get();
    item_->setIcon(trayMark());
    // The panel can close without one of its actions, so the flag is cleared here; the next sample
    // may then rebuild the menu.
    panel_.onClosed = [this] { menuOpen_ = false; };
    watchDictation();
    links_.dictation.onChange(menu_.get(), [this] { watchDictation(); });
    if (!sample_) {
        // Shared, because a std::function must be copyable and each job takes a copy: all copies
        // then use one monitor and its starting point.
        auto monitor = std::make_shared<ProcessUsageMonitor>(models_.modelsDir());
        sample_ = [monitor] { return monitor->sample(); };
    }
    // The first measurement only sets the monitor's starting point.
    sampler_.async([sample = sample_] { sample(); });
    // latest_ is still empty, so this first menu has the "tray.usageMeasuring" row until a
    // refresh() brings a sample. Called from the constructor, the virtual call runs this class's
    // rebuild(), not an override.
    rebuild();
    if (every) {
        every(sampleSeconds, [alive = std::weak_ptr<bool>(alive_), this] {
            if (alive.lock()) refresh();
        });
    } else {
        // QTimer counts in milliseconds: 5 seconds become 5000.
        timer_.setInterval(int(sampleSeconds * 1000));
        QObject::connect(&timer_, &QTimer::timeout, menu_.get(), [this] { refresh(); });
        timer_.start();
    }
}

// The measurement runs on the sampling queue; its answer is taken on the main thread, and the menu is rebuilt with
// it unless it is open. A measurement that fails keeps the last one.
void TrayIconController::refresh() {
    // The job works on its own copy of the sampler and reads no member on the queue's thread. It
    // only carries `this` along, which is used after the check of alive_ on the main thread.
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
    const auto& problem = settings_.lastSave().error;
    const QString text = problem ? QString::fromStdString(*problem) : QString();
    saveProblem_->setText(text);
    saveProblem_->setVisible(problem.has_value());
    const QString name = QString::fromStdString(ui_.t()("tray.tooltip"));
    // Without an icon the menu's row alone tells of the problem.
    if (!item_) return;
    item_->setToolTip(problem ? name + "\n" + text : name);
    // One balloon for a spell of failed writes, however often they are tried again or their reason changes.
    const bool news = problem && !announced_;
    // Set after `news` is worked out, and cleared by a save that succeeds. Failure, failure,
    // success, failure gives news true, false, false, true: two balloons.
    announced_ = problem.has_value();
    if (announce && news) item_->announce("Tolvex", text);
}

void TrayIconController::announce(const std::string& text) {
    if (item_) item_->announce("Tolvex", QString::fromStdString(text));
}

void TrayIconController::showUpdateItem() {
    // Null until the first rebuild() has made the row, while update changes are already subscribed
    // to.
    if (!update_) return;
    const auto item = updateItem(ui_, updates_);
    update_->setText(QString::fromStdString(item.title));
    update_->setEnabled(item.enabled);
    // The row is hidden without a known update, so the "upd.menu" title it then carries is not
    // seen in this menu.
    update_->setVisible(updates_.update().has_value());
}

// Defaulted here, where QMenu and DictationWatch are complete types. Members end in reverse order:
// alive_ goes right after the queue, so an answer still waiting on the main thread finds its token
// expired.
TrayIconController::~TrayIconController() = default;

void TrayIconController::watchDictation() {
    // Dropped first, so that no watch on a former service stays behind when there is none now;
    // showPanel() then passes on null.
    dictationWatch_.reset();
    if (DictationService* dictation = links_.dictation())
        dictationWatch_ = std::make_unique<DictationWatch>(*dictation);
}

// The panel shows the sample of its opening; each action closes it first. While it is open, samples are kept but
// change neither the menu nor the panel.
void TrayIconController::showPanel(const QRect& icon) {
    if (panel_.isShown()) return panel_.close();
    // Takes a pointer to the callback member, not its value, so the handler is looked up at the
    // click and one installed after the panel opened still counts.
    const auto closingFirst = [this](std::function<void()> TrayIconController::*callback) {
        return [this, callback, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.lock()) return;
            panel_.close();
            (this->*callback)();
        };
    };
    MenuPanelView::Actions actions{
        .quick = closingFirst(&TrayIconController::onQuickTranslate),
        .grammar = closingFirst(&TrayIconController::onGrammar),
        .dictation = closingFirst(&TrayIconController::onDictation),
        .interpreter = closingFirst(&TrayIconController::onInterpreter),
        .update =
            [this, alive = std::weak_ptr<bool>(alive_)] {
                if (!alive.lock()) return;
                panel_.close();
                updates_.openUpdate();
            },
        .open = closingFirst(&TrayIconController::onOpenMain),
        .settings = closingFirst(&TrayIconController::onSettings),
        .quit = closingFirst(&TrayIconController::onQuit),
        .toggleLoadDetails =
            [this, alive = std::weak_ptr<bool>(alive_)](const QRect& row, const std::vector<std::string>& lines) {
                // The details belong to the open panel, so this action alone leaves it open.
                if (alive.lock()) panel_.toggleLoadDetails(row, lines);
            }};
    // Set by hand, since the panel does not raise the menu's aboutToShow; taken back below when
    // the panel did not come up.
    menuOpen_ = true;
    panel_.toggle(icon, std::make_unique<MenuPanelView>(ui_, settings_, models_, links_, workspace_, updates_, latest_,
                                                        std::move(actions), dictationWatch_.get()));
    if (!panel_.isShown()) {
        menuOpen_ = false;
        return;
    }
    // A screen reader names the open menu as the icon is named.
    panel_.window()->setAccessibleName(QString::fromStdString(ui_.t()("tray.tooltip")));
}

TrayIconController::UpdateItem TrayIconController::updateItem(const KitContext& ui, const UpdatesState& updates) {
    const bool checking = updates.updateCheck() == UpdatesState::Check::checking;
    if (const auto& found = updates.update()) {
        // With version 2.1 the title is the "upd.available" text filled with 2.1 and an ellipsis;
        // a running check disables the row but keeps that title.
        return {ui.t()("upd.available", {{"version", found->version}}) + "…", !checking};
    }
    return {ui.t()("upd.menu"), !checking};
}

std::string TrayIconController::keyCaps(const KitContext& ui, const SettingsState& settings, std::string_view key) {
    const std::string accelerator = settings.store().text(hotkeySetting(key));
    if (accelerator.empty()) return {};
    std::string caps;
    // The space goes before every cap but the first: Ctrl, Shift and T become "Ctrl Shift T".
    for (const std::string& cap : Hotkey::keycaps(accelerator, ui.t())) caps += (caps.empty() ? "" : " ") + cap;
    return caps;
}

QAction* TrayIconController::addAction(const std::string& title, std::function<void()> action) {
    QAction* item = menu_->addAction(QString::fromStdString(title));
    // The action is its own context, so the connection and the stored callback go when the menu
    // deletes the action.
    QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
    return item;
}

// The hotkey's caps stand in the menu's shortcut column, flush right.
QAction* TrayIconController::addKeyed(const std::string& title, std::string_view hotkey, std::function<void()> action) {
    const std::string caps = keyCaps(ui_, settings_, hotkey);
    // A Qt menu puts what follows a tab into the shortcut column. It is only shown there and
    // registers no shortcut with the menu. Without caps the tab is left out.
    return addAction(caps.empty() ? title : title + "\t" + caps, std::move(action));
}

void TrayIconController::addUsage() {
    if (!latest_) {
        menu_->addAction(QString::fromStdString(ui_.t()("tray.usageMeasuring")))->setEnabled(false);
        return;
    }
    // The summary is the title of a submenu that lists the parts; its lines are disabled because
    // they only tell.
    QMenu* parts = menu_->addMenu(QString::fromStdString(UsageTexts::summary(ui_, *latest_)));
    for (const std::string& line : UsageTexts::partLines(ui_, *latest_))
        parts->addAction(QString::fromStdString(line))->setEnabled(false);
}

void TrayIconController::rebuild() {
    const Localizer& t = ui_.t();
    // Deletes the rows the menu owns, among them those behind saveProblem_ and update_. Both
    // pointers must be set anew before showSaveProblem() and showUpdateItem() write through them.
    menu_->clear();
    // Disabled: it only tells. Hidden while every save succeeds.
    saveProblem_ = menu_->addAction(QString());
    saveProblem_->setEnabled(false);
    // False: a rebuild restates a known problem and is no reason for a balloon.
    showSaveProblem(false);

    const DictationService* dictation = links_.dictation();
    // A service that is not there counts as idle, here and for the interpreter below.
    const bool recording = dictation && dictation->phase() == DictationService::Phase::recording;
    const InterpreterService* interpreter = links_.interpreter();
    const bool listening = interpreter && interpreter->status() == InterpreterService::Status::listening;
    // The rows call the callbacks through `this`, so a handler replaced later works without a
    // rebuild.
    addKeyed(t("ws.menuQuick"), "hotkey", [this] { onQuickTranslate(); });
    addKeyed(t("ws.menuGrammar"), "grammarHotkey", [this] { onGrammar(); });
    addKeyed(t(recording ? "ws.menuDictating" : "ws.page.dictation"), "dictationHotkey", [this] { onDictation(); });
    addKeyed(t("ws.page.interpreter") + (listening ? " \u00B7 " + t("ws.listening") : ""), "interpreterHotkey",
             [this] { onInterpreter(); });
    menu_->addSeparator();
    addUsage();
    // Owned by the menu, so the next clear() deletes it with the other rows.
    update_ = new UpdateMenuRow(menu_.get());
    QObject::connect(update_, &QAction::triggered, update_, [this] { updates_.openUpdate(); });
    menu_->addAction(update_);
    // A new row has neither title nor visibility from the update state until this call.
    showUpdateItem();
    menu_->addSeparator();
    addAction(t("ws.menuOpen"), [this] { onOpenMain(); });
    addAction(t("ws.menuSettings"), [this] { onSettings(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addAction(t("tray.quit"), [this] { onQuit(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

}  // namespace tolvex
