#include "MainWindow/MainView.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "App/DebugEnvironment.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/HistoryPalette.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "MainWindow/WorkspaceSidebar.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/TrustWatch.hpp"
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

MainView::MainView(const InterfaceState& ui, SettingsState& settings, const ModelsState& models, RecordsState& records,
                   WorkspaceRoute& workspace, const ServiceLinks& links, PageBuilders pages,
                   std::function<void(SettingsTab tab)> openSettings, Opening opening,
                   std::function<void()> requestTrust, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      records_(records),
      workspace_(workspace),
      links_(links),
      pages_(std::move(pages)),
      openSettings_(std::move(openSettings)),
      opening_(std::move(opening)),
      desk_(std::make_unique<TranslateDesk>(ui, settings, models, records, workspace, opening_.initialText,
                                            opening_.targetOverride)),
      correct_(std::make_unique<CorrectDesk>(ui, settings, models, records, workspace, opening_.initialGrammar)),
      trust_(std::make_unique<TrustWatch>([] { return TextSystem::system.isTrusted(); }, std::move(requestTrust))),
      background_(new ABackground(this)),
      sidebar_(new WorkspaceSidebar(ui, settings, records, links, workspace, this)),
      workArea_(new QWidget(this)) {
    setMinimumSize(minimumViewSize);
    setFont(kit::font(13));
    kit::setForeground(this, A::fg);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_);
    row->addWidget(workArea_, 1);
    workArea_->setMinimumWidth(0);
    auto* area = new QVBoxLayout(workArea_);
    area->setContentsMargins(0, 0, 0, 0);
    workArea_->installEventFilter(this);
    background_->lower();

    connect(&workspace, &WorkspaceRoute::changed, this, &MainView::follow);
    // Only dictations from now on: a new window never takes an earlier one's text.
    records.dictated.onChange(this, [this] { insertDictated(records_.dictated().text); });
    links.dictation.onChange(this, [this] {
        // The page goes with the old service's watch, and a new one takes the new service's.
        delete content_;
        content_ = nullptr;
        shownFor_.reset();
        watchDictation();
        follow();
    });
    // A task page is built in the interface language: a switch builds the page shown anew, as if it were opened now
    // (what it shows lives in the desks and the state). The settings page relabels its own sections.
    ui.texts.onChange(this, [this] {
        if (workspace_.settings() || !content_) return;
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
        shownFor_.reset();
        follow();
    });
    watchDictation();
    if (!opening_.initialGrammar.empty()) workspace.setPage(WorkspacePage::correct);
    follow();
}

// The pages, also one still waiting to be deleted, go before the state they show.
MainView::~MainView() {
    workArea_->removeEventFilter(this);
    delete workArea_;
}

void MainView::watchDictation() {
    dictation_.reset();
    if (DictationService* service = links_.dictation()) dictation_ = std::make_unique<DictationWatch>(*service);
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    // The page the window last showed, unless it was opened with a text to correct.
    if (opening_.initialGrammar.empty()) workspace_.setPage(workspace_.storedPage());
    open(workspace_.openEntry());
    trust_->start();
    // A text the window was opened with, or a draft whose translation is missing, is translated at once.
    if (!desk_->source().empty() && desk_->session().result().empty()) desk_->translate();
    // A text the window was opened to correct is checked at once.
    if (!opening_.initialGrammar.empty()) {
        correct_->checkGrammar();
        if (DebugEnvironment::value("TOLVEX_SNAPSHOT_ACCEPT")) acceptFirstWhenChecked();
    }
}

// For interface snapshots of a decided correction: once the check has an answer, its first correction is accepted.
// The look goes every 0.2 s and ends with the view.
void MainView::acceptFirstWhenChecked() {
    auto* poll = new QTimer(this);
    poll->setInterval(200);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (correct_->grammar().isRunning() || correct_->grammar().result().empty()) return;
        poll->deleteLater();
        poll->stop();
        if (const auto corrections = correct_->corrections(); !corrections.empty()) correct_->accept(corrections[0].id);
    });
    poll->start();
}

// Each desk takes the entries of its own kind.
void MainView::open(const std::optional<HistoryEntry>& entry) {
    const std::optional<HistoryEntry> loaded = entry;
    correct_->open(loaded);
    desk_->open(loaded);
}

// Into the correct page's text while it is shown, else into the translate page's source.
void MainView::insertDictated(const std::string& text) {
    if (workspace_.page() == WorkspacePage::correct)
        correct_->insertDictated(text, QApplication::focusWidget());
    else
        desk_->insertDictated(text, QApplication::focusWidget());
}

void MainView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    if (palette_) palette_->setGeometry(rect());
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == workArea_ && event->type() == QEvent::Resize) {
        workspace_.measureWork(workArea_->width(), !measured_);
        measured_ = true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainView::follow() {
    const WorkspaceRoute& route = workspace_;
    sidebar_->setVisible(!route.settings());

    // One settings page for as long as a section is open: it is handed each new section and keeps what it holds.
    const auto wanted = route.settings() ? Shown(true, WorkspacePage{}) : Shown(false, route.page());
    if (auto* settings = qobject_cast<SettingsPage*>(content_); settings && route.settings() && shownFor_ == wanted) {
        settings->setSection(*route.settings());
    } else if (shownFor_ != wanted) {
        shownFor_ = wanted;
        if (content_) {
            content_->hide();
            content_->deleteLater();
        }
        if (route.settings()) {
            auto* settings = pages_.settingsPage(*route.settings(), workArea_);
            // Asked through the watch, so that the banners take the answer too.
            settings->requestTrust = [this] { trust_->grant(); };
            content_ = settings;
        } else {
            content_ = pages_.taskPage(*this, route.page());
        }
        workArea_->layout()->addWidget(content_);
    }
    // Every request for the settings applies its panel, a repeated one too.
    if (auto* settings = qobject_cast<SettingsPage*>(content_); settings && panelsAsked_ != route.settingsAsked()) {
        panelsAsked_ = route.settingsAsked();
        settings->applyPanel(route.settingsPanel());
    }

    if (appeared_ && route.openEntry()) open(route.openEntry());

    if (route.paletteOpen() && !palette_) {
        palette_ = new HistoryPalette(ui_, settings_, records_, workspace_, this);
        palette_->setGeometry(rect());
        palette_->show();
        palette_->setFocus();
    } else if (!route.paletteOpen() && palette_) {
        palette_->hide();
        palette_->deleteLater();
        palette_ = nullptr;
    }
}

}  // namespace tolvex
