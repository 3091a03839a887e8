/*
 * Keeps exactly one child page, matching the session id open on the route. follow() runs once at
 * construction and again on every change of the route, and replaces the page only when the id
 * differs from the one it was made for.
 */
#include "Pages/SessionsPage.hpp"

#include <QVBoxLayout>

#include "Pages/SessionPage.hpp"
#include "Pages/SessionsListPage.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

SessionsPage::SessionsPage(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                           RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                           const AppServices& services, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      records_(records),
      workspace_(workspace),
      links_(links),
      account_(account),
      services_(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&workspace, &WorkspaceRoute::changed, this, &SessionsPage::follow);
    follow();
}

void SessionsPage::follow() {
    const std::optional<std::string>& id = workspace_.openSessionId();
    // The outer optional tells "no page made yet" from "page made for no session". On the first
    // call it is empty, so the list is built even though the id is none; later route changes that
    // leave the id alone stop here.
    if (shownFor_ && *shownFor_ == id) return;
    shownFor_.emplace(id);
    if (shown_) {
        // Later: the change may come from a button of the page that goes.
        shown_->hide();
        shown_->deleteLater();
    }
    if (id) {
        shown_ = new SessionPage(ui_, settings_, models_, records_, workspace_, links_, account_, *id, {}, this);
    } else {
        shown_ = new SessionsListPage(ui_, settings_, records_, workspace_, links_, account_, services_, this);
    }
    layout()->addWidget(shown_);
}

}  // namespace tolvex
