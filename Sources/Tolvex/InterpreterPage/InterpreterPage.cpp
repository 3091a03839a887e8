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
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"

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

InterpreterPage::InterpreterPage(const InterfaceState& ui, SettingsState& settings, ModelsState& models,
                                 const RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links,
                                 AccountState& account, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      records_(records),
      workspace_(workspace),
      links_(links),
      account_(account) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    links.interpreter.onChange(this, &InterpreterPage::build);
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
    InterpreterService* service = links_.interpreter();
    if (service) {
        WorkspaceRoute& route = workspace_;
        view_ = new InterpreterView(
            settings_, models_, *service, *service, service->speech(),
            [&route](SettingsTab tab) { route.openSettings(SettingsSections::of(tab), std::nullopt); },
            [&route] { route.openSettings(SettingsSection::models, "local"); }, this);
        shown_ = view_;
        layout()->addWidget(shown_);
        onAnyChange(
            view_, [this] { followBody(); }, service->status, service->sentences, service->resumeOffer);
        connect(&route, &WorkspaceRoute::changed, view_, [this] { followBody(); });
        ui_.skin.onChange(view_, [this] { buildBody(); });
        buildBody();
        return;
    }
    shown_ = new QWidget(this);
    auto* column = new QVBoxLayout(shown_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PageHeader(ui_, workspace_, links_, account_, {ui_.t()("ws.page.interpreter")}, shown_));
    column->addStretch(1);
    layout()->addWidget(shown_);
}

void InterpreterPage::followBody() {
    const bool panelShown = workspace_.panelShown(WorkspacePage::interpreter);
    if (live(*links_.interpreter()) != builtLive_ || panelShown != builtPanel_) buildBody();
}

// The header, then the start or the live screen beside the panel while it shows; hiding the panel gives its width
// to the screen.
void InterpreterPage::buildBody() {
    InterpreterService& service = *links_.interpreter();
    const bool hadKeyboard = body_ && body_->isAncestorOf(QApplication::focusWidget());
    // The old body may be running the click that changed it: it goes at the next turn.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    builtLive_ = live(service);
    builtPanel_ = workspace_.panelShown(WorkspacePage::interpreter);
    body_ = new QWidget(view_);
    kit::setForeground(body_, A::fg);
    body_->setFont(kit::font(13));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new EmbeddedHeader(ui_, settings_, models_, workspace_, links_, account_, service, service, *view_,
                                 builtLive_, [this] { rename(); });
    column->addWidget(header_);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    main_ = builtLive_
                ? static_cast<QWidget*>(new LiveScreen(ui_, settings_, models_, records_.clock(), workspace_, links_,
                                                       account_, service, service, service.speech(), *view_))
                : new StartScreen(ui_, settings_, records_, workspace_, links_, service, service, service.liveSession(),
                                  *view_);
    row->addWidget(main_, 1);
    panel_ = nullptr;
    if (builtPanel_) {
        panel_ = new RightPanel(
            workspace_, ui_.t()("ws.interpSettings"), SettingsSection::interpreter, nullptr,
            {new InterpreterPanel(ui_, settings_, models_, service, service, service.speech(), builtLive_)});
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
    const auto& t = ui_.t();
    const QPointer<InterpreterView> view(view_);
    InterpreterService& service = *links_.interpreter();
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
