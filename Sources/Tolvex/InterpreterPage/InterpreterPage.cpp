#include "InterpreterPage/InterpreterPage.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/EmbeddedHeader.hpp"
#include "InterpreterPage/InterpreterPanel.hpp"
#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterPage/StartScreen.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AAlert.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/RightPanel.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

// The first control inside `widget` that the Tab key stops at; none without one.
QWidget* firstTabStop(QWidget* widget) {
    for (QWidget* next = widget->nextInFocusChain(); next != widget; next = next->nextInFocusChain()) {
        if (widget->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
            next->isVisibleTo(widget))
            return next;
    }
    return nullptr;
}

}  // namespace

InterpreterPage::InterpreterPage(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    state.links().interpreter.onChange(this, &InterpreterPage::build);
    build();
}

bool InterpreterPage::live(const InterpreterObserved& observed) {
    return observed.status() != InterpreterObserved::Status::idle || !observed.sentences().empty() ||
           observed.resumeOffer().has_value();
}

void InterpreterPage::build() {
    delete shown_;
    view_ = nullptr;
    header_ = nullptr;
    main_ = panel_ = nullptr;
    InterpreterService* service = state_.links().interpreter();
    if (service) {
        WorkspaceRoute& route = state_.workspace();
        view_ = new InterpreterView(
            state_, *service, *service, service->speech(),
            [&route](SettingsTab tab) { route.openSettings(SettingsSections::of(tab), std::nullopt); },
            [&route] { route.openSettings(SettingsSection::models, "local"); }, this);
        shown_ = view_;
        layout()->addWidget(shown_);
        onAnyChange(
            view_, [this] { followBody(); }, service->status, service->sentences, service->resumeOffer);
        connect(&route, &WorkspaceRoute::changed, view_, [this] { followBody(); });
        state_.ui().skin.onChange(view_, [this] { buildBody(); });
        buildBody();
        return;
    }
    shown_ = new QWidget(this);
    auto* column = new QVBoxLayout(shown_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageHeader(state_.ui(), state_.workspace(), state_.links(), state_.account(),
                                     {state_.ui().t()("ws.page.interpreter")}, shown_));
    column->addStretch(1);
    layout()->addWidget(shown_);
}

void InterpreterPage::followBody() {
    const bool panelShown = state_.workspace().panelShown(WorkspacePage::interpreter);
    if (live(*state_.links().interpreter()) != builtLive_ || panelShown != builtPanel_) buildBody();
}

// The header, then the start or the live screen beside the panel while it shows; hiding the panel gives its width
// to the screen.
void InterpreterPage::buildBody() {
    InterpreterService& service = *state_.links().interpreter();
    const bool hadKeyboard = body_ && body_->isAncestorOf(QApplication::focusWidget());
    // The old body may be running the click that changed it: it goes at the next turn.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    builtLive_ = live(service);
    builtPanel_ = state_.workspace().panelShown(WorkspacePage::interpreter);
    body_ = new QWidget(view_);
    kit::setForeground(body_, A::fg);
    body_->setFont(kit::font(13));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new EmbeddedHeader(state_, service, service, *view_, builtLive_, [this] { rename(); });
    column->addWidget(header_);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    main_ = builtLive_ ? static_cast<QWidget*>(new LiveScreen(state_, service, service, service.speech(), *view_))
                       : new StartScreen(state_, service, service, service.liveSession(), *view_);
    row->addWidget(main_, 1);
    panel_ = nullptr;
    if (builtPanel_) {
        panel_ = new RightPanel(state_.workspace(), state_.ui().t()("ws.interpSettings"), SettingsSection::interpreter,
                                nullptr,
                                {new InterpreterPanel(state_.ui(), state_.settings(), state_.models(), service, service,
                                                      service.speech(), builtLive_)});
        row->addWidget(panel_);
    }
    column->addLayout(row, 1);
    view_->layout()->addWidget(body_);
    // The keyboard that was on the old body moves to the new one's screen, not on to the window's next control.
    if (hadKeyboard) {
        body_->show();
        QWidget* stop = firstTabStop(main_);
        if (!stop) stop = firstTabStop(header_);
        if (stop) stop->setFocus(Qt::OtherFocusReason);
    }
}

// Saves a name that is not blank once trimmed as the title of the session on screen; nothing without one.
void InterpreterPage::rename() {
    const auto& t = state_.ui().t();
    const QPointer<InterpreterView> view(view_);
    InterpreterService& service = *state_.links().interpreter();
    aRename(this,
            {[view] { return view && view->renaming; },
             [view](const bool& shown) {
                 if (view) view->renaming = shown;
             }},
            t("ws.renameSession"), view_->newTitle, t("ws.sessionName"), t("common.save"), t("common.cancel"),
            [&service](const std::string& name) {
                if (const auto session = service.onScreen()) service.renameSession(session->id, name);
            });
}

}  // namespace tolvex
