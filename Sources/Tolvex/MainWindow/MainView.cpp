#include "MainWindow/MainView.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/A/ABackground.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "MainWindow/HistoryPalette.hpp"
#include "MainWindow/InterpreterPage.hpp"
#include "MainWindow/PageHeader.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "MainWindow/WorkspaceSidebar.hpp"
#include "Pages/DictationPage.hpp"
#include "Pages/SessionsPage.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

// A page that its own work has yet to bring: its header over empty space.
QWidget* standIn(AppState& state, const std::string& titleKey, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageHeader(state, {state.t()(titleKey)}, page));
    column->addStretch(1);
    return page;
}

}  // namespace

MainView::MainView(AppState& state, std::function<void(SettingsTab tab)> openSettings, Opening opening, QWidget* parent)
    : QWidget(parent),
      state_(state),
      openSettings_(std::move(openSettings)),
      opening_(std::move(opening)),
      background_(new ABackground(this)),
      sidebar_(new WorkspaceSidebar(state, this)),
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
    if (!opening_.initialGrammar.empty()) state.workspace().setPage(WorkspacePage::correct);
    follow();
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    // The page the window last showed, unless it was opened with a text to correct.
    if (opening_.initialGrammar.empty()) state_.workspace().setPage(state_.workspace().storedPage());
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

    const std::optional<int> section =
        route.settings() ? std::optional(static_cast<int>(*route.settings())) : std::nullopt;
    const auto wanted = std::pair(section, route.page());
    if (shownFor_ != wanted) {
        shownFor_ = wanted;
        if (content_) {
            content_->hide();
            content_->deleteLater();
        }
        content_ = route.settings() ? new SettingsPage(state_, *route.settings(), workArea_) : makePage(route.page());
        workArea_->layout()->addWidget(content_);
    }

    if (route.paletteOpen() && !palette_) {
        palette_ = new HistoryPalette(state_, this);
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
            return standIn(state_, "ws.page.translate", workArea_);
        case WorkspacePage::correct:
            return standIn(state_, "ws.page.correct", workArea_);
        case WorkspacePage::dictation:
            return new DictationPage(state_, workArea_);
        case WorkspacePage::interpreter:
            return new InterpreterPage(state_, workArea_);
        case WorkspacePage::sessions:
            return new SessionsPage(state_, workArea_);
    }
    return standIn(state_, "ws.page.translate", workArea_);
}

}  // namespace tolvex
