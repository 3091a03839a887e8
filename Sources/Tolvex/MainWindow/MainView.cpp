#include "MainWindow/MainView.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "App/DebugEnvironment.hpp"
#include "InterpreterPage/InterpreterPage.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/CorrectPage.hpp"
#include "MainWindow/HistoryPalette.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "MainWindow/WorkspaceSidebar.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/TrustWatch.hpp"
#include "Pages/DictationPage.hpp"
#include "Pages/SessionsPage.hpp"
#include "State/AppState.hpp"

namespace tolvex {

MainView::MainView(AppState& state, std::function<void(SettingsTab tab)> openSettings, Opening opening,
                   std::function<void()> requestTrust, QWidget* parent)
    : QWidget(parent),
      state_(state),
      openSettings_(std::move(openSettings)),
      opening_(std::move(opening)),
      desk_(std::make_unique<TranslateDesk>(state.ui(), state.settings(), state.models(), state.records(),
                                            state.workspace(), opening_.initialText, opening_.targetOverride)),
      correct_(std::make_unique<CorrectDesk>(state.ui(), state.settings(), state.models(), state.records(),
                                             state.workspace(), opening_.initialGrammar)),
      trust_(std::make_unique<TrustWatch>([] { return TextSystem::system.isTrusted(); }, std::move(requestTrust))),
      background_(new ABackground(this)),
      sidebar_(
          new WorkspaceSidebar(state.ui(), state.settings(), state.records(), state.links(), state.workspace(), this)),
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

    connect(&state.workspace(), &WorkspaceRoute::changed, this, &MainView::follow);
    // Only dictations from now on: a new window never takes an earlier one's text.
    state.records().dictated.onChange(this, [this] { insertDictated(state_.records().dictated().text); });
    state.links().dictation.onChange(this, [this] {
        // The page goes with the old service's watch, and a new one takes the new service's.
        delete content_;
        content_ = nullptr;
        shownFor_.reset();
        watchDictation();
        follow();
    });
    // A task page is built in the interface language: a switch builds the page shown anew, as if it were opened now
    // (what it shows lives in the desks and the state). The settings page relabels its own sections.
    state.ui().texts.onChange(this, [this] {
        if (state_.workspace().settings() || !content_) return;
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
        shownFor_.reset();
        follow();
    });
    watchDictation();
    if (!opening_.initialGrammar.empty()) state.workspace().setPage(WorkspacePage::correct);
    follow();
}

// The pages, also one still waiting to be deleted, go before the state they show.
MainView::~MainView() {
    workArea_->removeEventFilter(this);
    delete workArea_;
}

void MainView::watchDictation() {
    dictation_.reset();
    if (DictationService* service = state_.links().dictation()) dictation_ = std::make_unique<DictationWatch>(*service);
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    // The page the window last showed, unless it was opened with a text to correct.
    if (opening_.initialGrammar.empty()) state_.workspace().setPage(state_.workspace().storedPage());
    open(state_.workspace().openEntry());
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
    if (state_.workspace().page() == WorkspacePage::correct)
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
        state_.workspace().measureWork(workArea_->width(), !measured_);
        measured_ = true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainView::follow() {
    const WorkspaceRoute& route = state_.workspace();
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
            auto* settings = new SettingsPage(state_, *route.settings(), workArea_);
            // Asked through the watch, so that the banners take the answer too.
            settings->requestTrust = [this] { trust_->grant(); };
            content_ = settings;
        } else {
            content_ = makePage(route.page());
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
        palette_ = new HistoryPalette(state_.ui(), state_.settings(), state_.records(), state_.workspace(), this);
        palette_->setGeometry(rect());
        palette_->show();
        palette_->setFocus();
    } else if (!route.paletteOpen() && palette_) {
        palette_->hide();
        palette_->deleteLater();
        palette_ = nullptr;
    }
}

QWidget* MainView::makePage(WorkspacePage page) {
    switch (page) {
        case WorkspacePage::translate:
        case WorkspacePage::history:
            return new TranslatePage(state_.ui(), state_.settings(), state_.models(), state_.records().clock(),
                                     state_.workspace(), state_.links(), state_.account(), *desk_, *trust_,
                                     dictation_.get(), workArea_);
        case WorkspacePage::correct:
            return new CorrectPage(state_.ui(), state_.settings(), state_.models(), state_.records().clock(),
                                   state_.workspace(), state_.links(), state_.account(), *correct_, *trust_,
                                   dictation_.get(), workArea_);
        case WorkspacePage::dictation:
            return new DictationPage(state_.ui(), state_.settings(), state_.models(), state_.records(),
                                     state_.workspace(), state_.links(), state_.account(), dictation_.get(), *trust_,
                                     workArea_);
        case WorkspacePage::interpreter:
            return new InterpreterPage(state_.ui(), state_.settings(), state_.models(), state_.records(),
                                       state_.workspace(), state_.links(), state_.account(), workArea_);
        case WorkspacePage::sessions:
            return new SessionsPage(state_.ui(), state_.settings(), state_.models(), state_.records(),
                                    state_.workspace(), state_.links(), state_.account(), state_.services(), workArea_);
    }
    return new TranslatePage(state_.ui(), state_.settings(), state_.models(), state_.records().clock(),
                             state_.workspace(), state_.links(), state_.account(), *desk_, *trust_, dictation_.get(),
                             workArea_);
}

}  // namespace tolvex
