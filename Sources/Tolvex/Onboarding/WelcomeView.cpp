#include "Onboarding/WelcomeView.hpp"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "Kit/A/ABackground.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Onboarding/WelcomeFinishStep.hpp"
#include "Onboarding/WelcomeFooter.hpp"
#include "Onboarding/WelcomeLanguagesStep.hpp"
#include "Onboarding/WelcomeModeStep.hpp"
#include "Onboarding/WelcomeModelsStep.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "Onboarding/WelcomeStepsBar.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

WelcomeView::WelcomeView(const InterfaceState& ui, SettingsState& settings, ModelsState& models,
                         WorkspaceRoute& workspace, ServiceLinks& links, std::optional<WelcomeMode> mode,
                         WelcomeStep step, std::function<void(const Keys&)> finish,
                         std::function<void(const Keys&)> saved, ModelJobs& downloads, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      links_(links),
      flow_(ui, settings, models, workspace, links, mode, step, std::move(finish), std::move(saved), downloads) {
    using namespace WelcomeParts;
    setFocusPolicy(Qt::StrongFocus);
    // The view holds the keyboard between its controls: a reader hears it as the welcome's pane.
    kit::readAs(staticMetaObject, {.role = QAccessible::Pane});
    kit::setForeground(this, A::fg);
    background_ = new ABackground(this);
    background_->lower();
    auto* whole = bare(new QVBoxLayout(this), 0);
    // The steps scroll on a small screen; the footer below them never does, so its buttons stay in sight.
    scroll_ = new QScrollArea;
    // The view takes the keys (Return, Escape) itself: the scroll area would keep and drop them.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::followTokenPalette(scroll_);
    auto* content = new QWidget;
    stack_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(content), 0));
    scroll_->setWidget(content);
    // The kit's background shows through the scroll area, which would paint its content over it.
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    whole->addWidget(scroll_, 1);
    auto* footerHolder = new QWidget;
    footerStack_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(footerHolder), 0));
    whole->addWidget(footerHolder);
    fitMargins();

    const auto again = [this] { rebuild(); };
    const auto live = [this] { refreshLive(); };
    connect(&flow_, &WelcomeFlow::changed, this, again);
    settings.version.onChange(this, again);
    ui.texts.onChange(this, again);
    models.whisperStatus.onChange(this, live);
    models.supertonicStatus.onChange(this, live);
    models.localStatus.onChange(this, live);
    ModelDiagnostics* diagnostics = &models.diagnostics();
    connect(diagnostics, &ModelDiagnostics::versionChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::afterDownloadsChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::progressChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::targetsChanged, this, live);
    rebuild();
    flow_.stepShown();
}

void WelcomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    background_->setGeometry(rect());
    fitMargins();
}

void WelcomeView::fitMargins() {
    // The full side margins where the window is wide enough, narrower ones on a small screen.
    const int side = std::clamp((width() - contentWidth) / 2, minimumSide, fullSide);
    stack_->setContentsMargins(side, 54, side, 12);
    footerStack_->setContentsMargins(side, 12, side, 34);
}

void WelcomeView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mainButton_) {
        if (mainButton_->isEnabled()) mainButton_->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && flow_.step() != WelcomeStep::mode) {
        flow_.back();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeView::rebuild() {
    setAccessibleName(QString::fromStdString(ui_.t()("welcome.title")));
    WelcomeParts::clear(stack_);
    stack_->addWidget(new WelcomeStepsBar(ui_.t(), flow_.step()));
    stack_->addSpacing(26);
    page_ = page();
    stack_->addWidget(page_);
    stack_->addStretch(1);
    WelcomeParts::clear(footerStack_);
    auto* footer = new WelcomeFooter(flow_, ui_.t());
    mainButton_ = footer->mainButton();
    footerStack_->addWidget(footer);
}

WelcomeStepPage* WelcomeView::page() {
    switch (flow_.step()) {
        case WelcomeStep::mode:
            return new WelcomeModeStep(flow_, ui_);
        case WelcomeStep::languages:
            return new WelcomeLanguagesStep(flow_, ui_);
        case WelcomeStep::models:
            return new WelcomeModelsStep(flow_, ui_, models_);
        case WelcomeStep::finish:
            return new WelcomeFinishStep(flow_, ui_, settings_, links_);
    }
    return new WelcomeModeStep(flow_, ui_);
}

void WelcomeView::refreshLive() {
    if (page_ && page_->refresh()) return;
    rebuild();
}

}  // namespace tolvex
