#include "Pages/SessionsPage.hpp"

#include <QVBoxLayout>

#include "Pages/SessionPage.hpp"
#include "Pages/SessionsListPage.hpp"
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
        shown_ = new SessionsListPage(state_, this);
    }
    layout()->addWidget(shown_);
}

}  // namespace tolvex
