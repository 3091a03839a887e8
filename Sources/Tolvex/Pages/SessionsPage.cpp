#include "Pages/SessionsPage.hpp"

#include <QVBoxLayout>

#include "MainWindow/PageHeader.hpp"
#include "Pages/SessionPage.hpp"
#include "State/AppState.hpp"

namespace tolvex {

SessionsPage::SessionsPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&state.workspace(), &WorkspaceRoute::changed, this, &SessionsPage::follow);
    follow();
}

void SessionsPage::follow() {
    const std::optional<std::string>& id = state_.workspace().openSessionId();
    if (shownFor_ && *shownFor_ == id) return;
    shownFor_.emplace(id);
    if (shown_) {
        // Later: the change may come from a button of the page that goes.
        shown_->hide();
        shown_->deleteLater();
    }
    if (id) {
        shown_ = new SessionPage(state_, *id, this);
    } else {
        // The list of saved sessions comes with its own work; until then its header over empty space.
        shown_ = new QWidget(this);
        auto* column = new QVBoxLayout(shown_);
        column->setContentsMargins(0, 0, 0, 0);
        PageHeader::Fields header;
        header.title = state_.t()("s.se.title");
        column->addWidget(new PageHeader(state_, std::move(header), shown_));
        column->addStretch(1);
    }
    layout()->addWidget(shown_);
}

}  // namespace tolvex
