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

QWidget* WelcomeView::languagesStep() {
    auto* page = new QWidget;
    auto* stack = bare(new QVBoxLayout(page), 0);
    const auto& t = state_.t();
    stack->addWidget(heading(t("welcome.langTitleA"), t("welcome.langSubA")));
    stack->addSpacing(22);
    stack->addWidget(new ACap(t("welcome.youSpeakA")));
    stack->addSpacing(10);

    const auto main = mainLanguage();
    const auto extras = extraLanguages();
    const auto languages = spoken();
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& code : languages) {
        auto* chip = new AChip({"check", LanguageNames::inInterface(code, state_)}, Size::l, true, false);
        chip->setToolTip(QString::fromStdString(t("welcome.removeLang")));
        connect(chip, &QAbstractButton::clicked, this,
                [this, code, main, extras] { removeSpoken(code, main, extras); });
        flow->addWidget(uiAnchor(chip, "welcome.chip." + code));
    }
    auto* addLabel = label("+ " + t("welcome.addLang"), 14, FontWeight::semibold, A::accent);
    addLabel->setFixedHeight(34);
    auto* add = new AMenu([this] { return addMenuEntries(); }, addLabel, 220);
    flow->addWidget(uiAnchor(add, "welcome.youSpeak"));
    stack->addWidget(chips);
    stack->addSpacing(18);

    auto* targetRow = new QWidget;
    auto* row = bare(new QHBoxLayout(targetRow), 12);
    row->addWidget(new ACap(t("welcome.translateToA")), 0, Qt::AlignVCenter);
    auto* dropdown =
        new ADropdown<std::string>({[this] { return target(); }, [this](const std::string& code) { setTarget(code); }},
                                   languageOptions(state_, std::nullopt, {}), std::nullopt, t("welcome.translateToA"));
    // The dropdown names itself after its choice; the holder keeps the step's name for it.
    auto* holder = new QWidget;
    bare(new QHBoxLayout(holder), 0)->addWidget(dropdown);
    row->addWidget(uiAnchor(holder, "welcome.translateTo"), 0, Qt::AlignVCenter);
    row->addStretch(1);
    stack->addWidget(targetRow);
    stack->addSpacing(26);
    stack->addWidget(new ACap(t("welcome.downloads")));
    stack->addSpacing(10);
    live_ = new QWidget;
    liveLayout_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(live_), 0));
    fillLive();
    stack->addWidget(live_);
    return page;
}

QWidget* WelcomeView::downloadRow(ModelEngine engine) {
    const auto& t = state_.t();
    const auto status = rowStatus(engine);
    auto* row = new QWidget;
    auto* stack = bare(new QVBoxLayout(row), 10);
    stack->setContentsMargins(16, 13, 16, 13);
    auto* line = bare(new QHBoxLayout, 14);
    auto* names = bare(new QVBoxLayout, 2);
    names->addWidget(label(t("s.mo.name." + name(engine)), 14));
    names->addWidget(label(t("welcome.for." + name(engine), {{"size", SModelLine::gb(state_, status.total)}}), 12,
                           FontWeight::regular, A::subtle));
    line->addLayout(names);
    line->addStretch(1);
    QWidget* shown = nullptr;
    if (status.installed) {
        shown = new APill(APill::Kind::ok, t("s.ready"));
    } else if (status.downloading) {
        shown = label(downloadingText(status), 13, FontWeight::regular, A::muted);
    } else if (status.error) {
        // An error that is a text of the interface (a model not offered yet) is shown in words.
        shown = new APill(APill::Kind::bad, t.has(*status.error) ? t(*status.error) : *status.error);
    } else {
        shown = new APill(APill::Kind::neu, t("welcome.queued"));
    }
    line->addWidget(uiAnchor(shown, "welcome.download.state"));
    if (!status.installed && !status.downloading && status.error)
        line->addWidget(retryButton([this, engine] { retryDownload(engine); }));
    stack->addLayout(line);
    if (status.downloading) {
        const double total = status.total < 1 ? 1 : static_cast<double>(status.total);
        stack->addWidget(new ABar({{static_cast<double>(status.received) / total, A::accent}}, 6));
    }
    return uiAnchor(row, "welcome.download." + name(engine));
}

std::string WelcomeView::downloadingText(const RowStatus& status) const {
    const auto& t = state_.t();
    if (status.phase == DownloadPhase::connecting) return t("download.connecting");
    if (status.phase == DownloadPhase::retrying) {
        const auto reason =
            status.retryReason ? t(status.retryReason->key, status.retryReason->params) : t(RetryReasons::other);
        return t("download.retrying", {{"reason", reason}});
    }
    const auto got = state_.decimal(static_cast<double>(status.received) / 1e9, 1, 1);
    return t("welcome.ofSize", {{"got", got}, {"size", SModelLine::gb(state_, status.total)}});
}

}  // namespace tolvex
