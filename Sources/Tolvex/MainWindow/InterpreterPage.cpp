/*
 * Keeps one child widget that matches whether the interpreter service exists: the constructor
 * builds it, and each interpreterChanged signal has build() replace it.
 */
#include "MainWindow/InterpreterPage.hpp"

#include <QVBoxLayout>

#include "InterpreterWindow/InterpreterView.hpp"
#include "MainWindow/PageHeader.hpp"
#include "State/AppState.hpp"

namespace tolvex {

InterpreterPage::InterpreterPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&state, &AppState::interpreterChanged, this, &InterpreterPage::build);
    build();
}

void InterpreterPage::build() {
    // Null on the first call, which delete accepts; later the old widget leaves the layout as it
    // is destroyed, so only one is ever laid out.
    delete shown_;
    InterpreterService* service = state_.interpreter();
    if (service) {
        // The callbacks hold the route itself, not this local name, so it must outlive the view.
        WorkspaceRoute& route = state_.workspace();
        shown_ = new InterpreterView(
            state_, *service,
            [&route](SettingsTab tab) { route.openSettings(SettingsSections::of(tab), std::nullopt); },
            [&route] { route.openSettings(SettingsSection::models, "local"); }, true, this);
        layout()->addWidget(shown_);
        return;
    }
    shown_ = new QWidget(this);
    auto* column = new QVBoxLayout(shown_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageHeader(state_, {state_.t()("ws.page.interpreter")}, shown_));
    column->addStretch(1);
    layout()->addWidget(shown_);
}

}  // namespace tolvex
