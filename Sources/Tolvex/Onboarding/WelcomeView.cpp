#include "Onboarding/WelcomeView.hpp"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "App/DebugEnvironment.hpp"
#include "Desktop/Hotkey.hpp"
#include "Kit/A/ABackground.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using namespace WelcomeParts;

}  // namespace

// --- The view ---

WelcomeView::WelcomeView(AppState& state, std::optional<WelcomeMode> mode, WelcomeStep step,
                         std::function<void(const Keys&)> finish, std::function<void(const Keys&)> saved,
                         WelcomeDownloads& downloads, QWidget* parent)
    : QWidget(parent),
      state_(state),
      finish_(std::move(finish)),
      saved_(std::move(saved)),
      downloads_(downloads),
      mode_(mode),
      step_(step),
      wantWhisper_(mode != WelcomeMode::online) {
    if (auto model = defaultLocalModel(state.localModels().catalog())) wantLocal_.insert(*model);
    openSettings = [&state](SettingsSection section, const std::optional<std::string>& panel) {
        state.workspace().openSettings(section, panel);
    };
    setFocusPolicy(Qt::StrongFocus);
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
    connect(&state, &AppState::settingsVersionChanged, this, again);
    connect(&state, &AppState::tChanged, this, again);
    connect(&state, &AppState::whisperStatusChanged, this, live);
    connect(&state, &AppState::supertonicStatusChanged, this, live);
    connect(&state, &AppState::localStatusChanged, this, live);
    ModelDiagnostics* diagnostics = &state.diagnostics();
    connect(diagnostics, &ModelDiagnostics::versionChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::afterDownloadsChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::progressChanged, this, live);
    connect(diagnostics, &ModelDiagnostics::targetsChanged, this, live);
    rebuild();
    stepShown();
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
    if (event->key() == Qt::Key_Escape && step_ != WelcomeStep::mode) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeView::rebuild() {
    clear(stack_);
    live_ = nullptr;
    liveLayout_ = nullptr;
    mainButton_ = nullptr;
    stack_->addWidget(stepsBar());
    stack_->addSpacing(26);
    switch (step_) {
        case WelcomeStep::mode:
            stack_->addWidget(modeStep());
            break;
        case WelcomeStep::languages:
            stack_->addWidget(languagesStep());
            break;
        case WelcomeStep::models:
            stack_->addWidget(speedStep());
            break;
        case WelcomeStep::finish:
            stack_->addWidget(finishStep());
            break;
    }
    stack_->addStretch(1);
    clear(footerStack_);
    footerStack_->addWidget(footer());
}

void WelcomeView::refreshLive() {
    if (step_ == WelcomeStep::mode) return rebuild();
    // The last step changes only when what waits changes, not with every byte of a download.
    if (step_ == WelcomeStep::finish) {
        if (waitingNotes() != shownNotes_) rebuild();
        return;
    }
    if (!liveLayout_) return;
    clear(liveLayout_);
    fillLive();
}

QWidget* WelcomeView::heading(const std::string& title, const std::string& subtitle) {
    auto* box = new QWidget;
    auto* stack = bare(new QVBoxLayout(box), 8);
    auto* titleLabel = label(title, 30, FontWeight::bold, std::nullopt, true);
    auto font = titleLabel->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    titleLabel->setFont(font);
    titleLabel->setHeading(true);
    stack->addWidget(uiAnchor(titleLabel, "welcome.heading"));
    stack->addWidget(label(subtitle, 15, FontWeight::regular, A::muted, true));
    return box;
}

QWidget* WelcomeView::retryButton(const std::function<void()>& retry) {
    auto* button = new AButton(state_.t()("welcome.retry"), {Kind::secondary, Size::s, false});
    connect(button, &QAbstractButton::clicked, this, retry);
    return uiAnchor(button, "welcome.retry");
}

void WelcomeView::fillLive() {
    auto* group = new AGroup;
    if (step_ == WelcomeStep::languages) {
        for (const auto engine : downloadEngines()) group->addRow(downloadRow(engine));
        liveLayout_->addWidget(group);
        return;
    }
    for (const auto engine : speedEngines()) group->addRow(speedRow(engine));
    liveLayout_->addWidget(group);
    const auto hint = slowHint();
    if (!hint || state_.diagnostics().afterDownloads() != ModelDiagnostics::AfterDownloads::done) return;
    liveLayout_->addSpacing(12);
    auto* slow = new QWidget;
    auto* line = bare(new QHBoxLayout(slow), 10);
    line->addWidget(label(*hint, 13, FontWeight::regular, std::nullopt, true), 1);
    line->addStretch(0);
    liveLayout_->addWidget(uiAnchor(slow, "welcome.diagSlow"));
}

}  // namespace tolvex
