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
#include "Onboarding/WelcomeView.hpp"
#include "SettingsWindow/SModelLine.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using namespace WelcomeParts;

}  // namespace

QWidget* WelcomeView::speedStep() {
    auto* page = new QWidget;
    auto* stack = bare(new QVBoxLayout(page), 0);
    const auto& t = state_.t();
    stack->addWidget(heading(t("welcome.speedTitle"), t("welcome.speedSub")));
    stack->addSpacing(22);
    live_ = new QWidget;
    liveLayout_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(live_), 0));
    fillLive();
    stack->addWidget(live_);
    stack->addSpacing(20);
    stack->addWidget(new AStrip(AStrip::Kind::neu, "info", t("welcome.permissionsLater")));
    return uiAnchor(page, "welcome.diagnostics");
}

QWidget* WelcomeView::speedRow(ModelEngine engine) {
    auto* row = new QWidget;
    row->setMinimumHeight(50);
    auto* line = bare(new QHBoxLayout(row), 14);
    line->setContentsMargins(16, 8, 16, 8);
    auto* names = bare(new QVBoxLayout, 2);
    names->addWidget(label(state_.t()("s.mo.name." + name(engine)), 14));
    // A model that will not come is said in words: what waits for it.
    if (need(engine) == Need::failed) {
        names->addWidget(
            uiAnchor(label(*needNote(engine), 12, FontWeight::regular, A::subtle, true), "welcome.speed.needs"));
    }
    line->addLayout(names, 1);
    line->addWidget(speedStatusView(engine));
    return uiAnchor(row, "welcome.speed." + name(engine));
}

QWidget* WelcomeView::speedStatusView(ModelEngine engine) {
    const auto status = speedStatus(engine);
    if (status.form != SpeedStatus::Form::measuring) {
        auto* pill = uiAnchor(new APill(status.kind, status.text), "welcome.speed.pill");
        const bool failedDownload = status.form == SpeedStatus::Form::unmeasured && need(engine) == Need::failed;
        if (status.form != SpeedStatus::Form::failed && !failedDownload) return pill;
        auto* box = new QWidget;
        auto* line = bare(new QHBoxLayout(box), 10);
        line->addWidget(pill, 0, Qt::AlignVCenter);
        line->addWidget(retryButton([this, engine, failedDownload] {
                            if (failedDownload)
                                retryDownload(engine);
                            else
                                retryMeasurement(engine);
                        }),
                        0, Qt::AlignVCenter);
        return box;
    }
    auto* box = new QWidget;
    auto* line = bare(new QHBoxLayout(box), 10);
    auto* bar = new ABar({{status.fraction, A::accent}}, 6);
    bar->setFixedSize(140, 6);
    line->addWidget(bar, 0, Qt::AlignVCenter);
    const auto percent = std::llround(status.fraction * 100);
    line->addWidget(
        uiAnchor(label(std::to_string(percent) + " %", 13, FontWeight::regular, A::muted), "welcome.speed.percent"));
    return box;
}

}  // namespace tolvex
