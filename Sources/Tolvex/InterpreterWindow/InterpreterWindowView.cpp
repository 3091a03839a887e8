/*
 * Assembles the interpreter window's column and keeps it current as skin, texts and observed
 * values change. `buildBody` makes the parts anew under one `body_` widget, so a skin change swaps
 * the whole column, while a notice change replaces the banner alone through `refreshBanner`.
 * Signals and callbacks reach the parts through members that each build reassigns, so they act on
 * the current column. Device and copy state live in the base view, outlast a rebuild and are
 * handed to the new parts.
 */
#include "InterpreterWindow/InterpreterWindowView.hpp"

#include <QVBoxLayout>

#include "InterpreterKit/Hairline.hpp"
#include "InterpreterKit/InterpreterBanner.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterWindow/InterpreterControls.hpp"
#include "InterpreterWindow/InterpreterFooter.hpp"
#include "InterpreterWindow/InterpreterHeader.hpp"
#include "InterpreterWindow/TranscriptView.hpp"
#include "InterpreterWindow/VoiceBar.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinBackdrop.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "PageKit/CapacityOfferStrip.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

namespace {

// Zero spacing lets the parts meet; gaps come from margins.
QVBoxLayout* column(QWidget* owner, QMargins margins = {}) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

InterpreterWindowView::InterpreterWindowView(const InterfaceState& ui, SettingsState& settings, ModelsState& models,
                                             Clock& clock, WorkspaceRoute& workspace, ServiceLinks& links,
                                             AccountState& account, const InterpreterObserved& observed,
                                             InterpreterCommands& commands, InterpreterSpeech& speech,
                                             const InterpreterLiveSession& live,
                                             std::function<void(SettingsTab tab)> openSettings,
                                             std::function<void()> openModels, QWidget* parent)
    : InterpreterView(settings, models, observed, commands, speech, std::move(openSettings), std::move(openModels),
                      false, parent),
      ui_(ui),
      clock_(clock),
      workspace_(workspace),
      links_(links),
      account_(account),
      speech_(speech),
      live_(live) {
    setMinimumSize(360, 280);
    // Created before the body, so it lies beneath it; `resizeEvent` sizes it, as it is in no
    // layout.
    backdrop_ = new SkinBackdrop(this);
    buildBody();
    // Skin colours and sizes are read while building: a new skin builds the column again.
    ui.skin.onChange(this, &InterpreterWindowView::buildBody);
    onAnyChange(this, &InterpreterWindowView::refreshBanner, observed.message, observed.silentOutsound,
                observed.modelMissing, observed.status);
    ui.texts.onChange(this, &InterpreterWindowView::refreshBanner);
    connect(this, &InterpreterView::devicesChanged, this, [this] {
        if (controls_) controls_->setDevices(devices);
    });
    connect(this, &InterpreterView::copiedChanged, this, [this] {
        if (header_) header_->refreshTools();
    });
}

InterpreterWindowView::~InterpreterWindowView() = default;

void InterpreterWindowView::buildBody() {
    if (body_) {
        // Deletion waits for the event loop, so hiding takes the old column off the screen and out
        // of the layout's reckoning at once.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    kit::setForeground(body_, SkinField::fg);
    column_ = column(body_);
    // The parts' callbacks may come after a rebuild took them off; they find the view through a guard.
    const QPointer<InterpreterWindowView> self(this);
    const auto openInterpreterSettings = [self] {
        if (self) self->openSettings(SettingsTab::interpreter);
    };
    header_ = new InterpreterHeader(ui_, settings_, models_, links_, account_, observed_, commands_, *this, actions(),
                                    openInterpreterSettings);
    column_->addWidget(header_);
    column_->addWidget(controlsBlock());
    transcript_ = new TranscriptView(ui_, settings_, observed_, commands_, speech_, viewState);
    // The stretch of 1 gives the transcript the spare height; the other parts have no stretch.
    column_->addWidget(transcript_, 1);
    // The former banner is a child of the old body and goes with it; `refreshBanner` makes the new
    // one once the column is filled.
    banner_ = nullptr;
    column_->addWidget(new CapacityOfferStrip(ui_, settings_, models_, clock_, workspace_, links_, account_));
    footer_ = new InterpreterFooter(ui_, settings_, observed_, live_, openInterpreterSettings);
    column_->addWidget(footer_);
    layout()->addWidget(body_);
    refreshBanner();
    watchDevices();
    // New controls start with the devices already known instead of waiting for the next
    // `devicesChanged`.
    controls_->setDevices(devices);
}

QWidget* InterpreterWindowView::controlsBlock() {
    auto* block = new QWidget;
    controls_ = new InterpreterControls(ui_, settings_, observed_, commands_);
    controls_->setContentsMargins(12, 10, 12, 10);
    const QPointer<InterpreterWindowView> self(this);
    voiceBar_ = new VoiceBar(ui_, settings_, models_, speech_, actions(), [self] {
        if (self) self->openModels();
    });
    // The skin is read once per build, so this choice holds until the skin change that runs
    // `buildBody` again.
    if (Skins::current() == Skin::graphite) {
        block->setObjectName("interp.controlsRows");
        auto* rows = column(block);
        rows->addWidget(new Hairline);
        rows->addWidget(controls_);
        rows->addWidget(new Hairline);
        rows->addWidget(voiceBar_);
        rows->addWidget(new Hairline);
        return block;
    }
    auto* outer = column(block, QMargins(10, 0, 10, 4));
    auto* card = new QWidget;
    card->setObjectName("interp.controlsCard");
    kit::bordered(card, SkinField::surface, 14, SkinField::line);
    auto* rows = column(card);
    rows->addWidget(controls_);
    auto* inset = new QWidget;
    column(inset, QMargins(12, 0, 12, 0))->addWidget(new Hairline);
    rows->addWidget(inset);
    rows->addWidget(voiceBar_);
    outer->addWidget(card);
    return block;
}

void InterpreterWindowView::resizeEvent(QResizeEvent* event) {
    InterpreterView::resizeEvent(event);
    backdrop_->setGeometry(rect());
}

void InterpreterWindowView::refreshBanner() {
    if (!column_) return;
    if (banner_) {
        banner_->hide();
        // Deferred, so a change that arrives during one of the banner's own callbacks doesn't
        // destroy it under them.
        banner_->deleteLater();
        banner_ = nullptr;
    }
    const auto content = InterpreterBanner::content(ui_, models_, observed_);
    // No content means no notice: the column closes up where the banner was.
    if (!content) return;
    const QPointer<InterpreterWindowView> self(this);
    banner_ = new InterpreterBanner(
        ui_, *content,
        [self] {
            if (self) self->openModels();
        },
        [self] {
            if (self) self->commands_.retryModelDownload();
        });
    // Under the transcript, over the cloud offer and the footer.
    column_->insertWidget(column_->indexOf(transcript_) + 1, banner_);
}

}  // namespace tolvex
