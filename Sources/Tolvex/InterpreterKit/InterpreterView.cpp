#include "InterpreterWindow/InterpreterView.hpp"

#include <QVBoxLayout>

#include "Concurrency/MainQueue.hpp"
#include "InterpreterKit/InterpreterBanner.hpp"
#include "InterpreterPage/InterpreterPanel.hpp"
#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterPage/StartScreen.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/Hairline.hpp"
#include "InterpreterWindow/InterpreterActions.hpp"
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
#include "State/AppState.hpp"

namespace tolvex {

namespace {

QVBoxLayout* column(QWidget* owner, QMargins margins = {}) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

InterpreterView::InterpreterView(AppState& state, InterpreterService& service,
                                 std::function<void(SettingsTab tab)> openSettings, std::function<void()> openModels,
                                 bool embedded, QWidget* parent)
    : QWidget(parent),
      viewState(service.clock()),
      embedded(embedded),
      state_(state),
      service_(service),
      openSettings_(std::move(openSettings)),
      openModels_(std::move(openModels)),
      actions_(std::make_unique<InterpreterActions>(state, service)) {
    column(this);
    // The page places the screens it asks for; the view keeps their devices and the clock of the time listened.
    if (embedded) {
        watchDevices();
        connect(&service, &InterpreterService::statusChanged, this, &InterpreterView::followListening);
        followListening();
        return;
    }
    setMinimumSize(360, 280);
    backdrop_ = new SkinBackdrop(this);
    buildWindowBody();
    // Skin colours and sizes are read while building: a new skin builds the column again.
    connect(&state, &AppState::skinChanged, this, &InterpreterView::buildWindowBody);
    for (auto changed : {&InterpreterService::messageChanged, &InterpreterService::silentOutsoundChanged,
                         &InterpreterService::modelMissingChanged, &InterpreterService::statusChanged}) {
        connect(&service, changed, this, &InterpreterView::refreshBanner);
    }
    connect(&state, &AppState::tChanged, this, &InterpreterView::refreshBanner);
}

InterpreterView::~InterpreterView() = default;

void InterpreterView::buildWindowBody() {
    deviceWatch_.reset();
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    kit::setForeground(body_, SkinField::fg);
    column_ = column(body_);
    const QPointer<InterpreterView> self(this);
    header_ = new InterpreterHeader(state_, service_, *this, *actions_, [self] {
        if (self) self->openSettings_(SettingsTab::interpreter);
    });
    column_->addWidget(header_);
    column_->addWidget(controlsBlock());
    transcript_ = new TranscriptView(state_, service_, viewState);
    column_->addWidget(transcript_, 1);
    banner_ = nullptr;
    column_->addWidget(new CapacityOfferStrip(state_));
    footer_ = new InterpreterFooter(state_, service_, [self] {
        if (self) self->openSettings_(SettingsTab::interpreter);
    });
    column_->addWidget(footer_);
    layout()->addWidget(body_);
    refreshBanner();
    watchDevices();
}

QWidget* InterpreterView::controlsBlock() {
    auto* block = new QWidget;
    controls_ = new InterpreterControls(state_, service_);
    controls_->setDevices(devices);
    controls_->setContentsMargins(12, 10, 12, 10);
    const QPointer<InterpreterView> self(this);
    voiceBar_ = new VoiceBar(state_, service_, *actions_, [self] {
        if (self) self->openModels_();
    });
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

LiveScreen* InterpreterView::liveMain() {
    const QPointer<InterpreterView> self(this);
    return new LiveScreen(state_, service_, *this, [self] {
        if (self) self->openModels_();
    });
}

StartScreen* InterpreterView::startMain() { return new StartScreen(state_, service_, *this); }

InterpreterPanel* InterpreterView::interpPanel(bool live) { return new InterpreterPanel(state_, service_, live); }

void InterpreterView::setCopied(bool now) {
    copied = now;
    if (header_) header_->refreshTools();
}

void InterpreterView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (backdrop_) backdrop_->setGeometry(rect());
}

void InterpreterView::refreshBanner() {
    if (!column_) return;
    if (banner_) {
        banner_->hide();
        banner_->deleteLater();
        banner_ = nullptr;
    }
    const auto content = InterpreterBanner::content(state_, service_);
    if (!content) return;
    const QPointer<InterpreterView> self(this);
    banner_ = new InterpreterBanner(state_, *content, [self] {
        if (self) self->openModels_();
    });
    // Under the transcript, over the cloud offer and the footer.
    column_->insertWidget(column_->indexOf(transcript_) + 1, banner_);
}

// The clock moves on once a second while listening, on the service's clock, and stands still otherwise.
void InterpreterView::followListening() {
    const bool listening = service_.status() == InterpreterService::Status::listening;
    if (listening == ticking_) return;
    ticking_ = listening;
    tick_ = {};
    if (!listening) return;
    clock = service_.clock().date();
    Q_EMIT clockChanged();
    tick_ = Task<void>::spawn([&time = service_.clock(), self = QPointer(this)](std::stop_token stop) {
        while (time.waitUntil(time.now() + std::chrono::seconds(1), stop)) {
            MainQueue::shared()->post([self] {
                if (!self || !self->ticking_) return;
                self->clock = self->service_.clock().date();
                Q_EMIT self->clockChanged();
            });
        }
    });
}

void InterpreterView::watchDevices() {
    devices = AudioDevices::inputs();
    if (controls_) controls_->setDevices(devices);
    const QPointer<InterpreterView> self(this);
    deviceWatch_ = AudioDevices::changes([self] {
        if (!self) return;
        self->devices = AudioDevices::inputs();
        if (self->controls_) self->controls_->setDevices(self->devices);
        Q_EMIT self->devicesChanged();
    });
}

}  // namespace tolvex
