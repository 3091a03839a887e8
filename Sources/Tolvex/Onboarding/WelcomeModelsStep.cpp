/*
 * Shows how fast each needed model runs on this computer, one row per engine. The constructor
 * builds the fixed parts once and keeps the layout of the changing part in rows_; refresh empties
 * that layout and fill builds it again from the flow's statuses. A row asks for its status while
 * it is built and holds no state of its own, so a change shows only after the next refresh. Retry
 * buttons go to the flow's fetch, not to the page.
 */
#include "Onboarding/WelcomeModelsStep.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "Kit/A/AContainers.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Onboarding/WelcomeFlow.hpp"
#include "Onboarding/WelcomeParts.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

namespace {

// Without a default case a compiler can warn when a new kind is added but not mapped; the last
// return covers values outside the enumerators.
APill::Kind pillKind(WelcomeSpeedStatus::Kind kind) {
    switch (kind) {
        case WelcomeSpeedStatus::Kind::ok:
            return APill::Kind::ok;
        case WelcomeSpeedStatus::Kind::warn:
            return APill::Kind::warn;
        case WelcomeSpeedStatus::Kind::bad:
            return APill::Kind::bad;
        case WelcomeSpeedStatus::Kind::neutral:
            return APill::Kind::neu;
    }
    return APill::Kind::neu;
}

}  // namespace

WelcomeModelsStep::WelcomeModelsStep(WelcomeFlow& flow, const KitContext& kit, const ModelsState& models)
    : flow_(flow), kit_(kit), models_(models) {
    using namespace WelcomeParts;
    auto* stack = bare(new QVBoxLayout(this), 0);
    const auto& t = kit_.t();
    stack->addWidget(heading(t("welcome.speedTitle"), t("welcome.speedSub")));
    stack->addSpacing(22);
    auto* rows = new QWidget;
    // bare returns the base type QBoxLayout; the cast back holds because the object is created as
    // a QVBoxLayout in the same expression. rows_ must be set before fill runs.
    rows_ = static_cast<QVBoxLayout*>(bare(new QVBoxLayout(rows), 0));
    fill();
    stack->addWidget(rows);
    stack->addSpacing(20);
    stack->addWidget(new AStrip(AStrip::Kind::neu, "info", t("welcome.permissionsLater")));
    uiAnchor(this, "welcome.diagnostics");
}

bool WelcomeModelsStep::refresh() {
    // The old rows have to leave the layout first, since fill only appends.
    WelcomeParts::clear(rows_);
    fill();
    return true;
}

void WelcomeModelsStep::fill() {
    using namespace WelcomeParts;
    auto* group = new AGroup;
    for (const auto engine : flow_.statuses().speedEngines()) group->addRow(speedRow(engine));
    rows_->addWidget(group);
    const auto hint = flow_.statuses().slowHint();
    // A slow model may already be known while others are still to be measured, so the hint waits
    // until the measurement after the downloads is done.
    if (!hint || models_.diagnostics().afterDownloads() != ModelDiagnostics::AfterDownloads::done) return;
    rows_->addSpacing(12);
    auto* slow = new QWidget;
    auto* line = bare(new QHBoxLayout(slow), 10);
    line->addWidget(label(*hint, 13, FontWeight::regular, std::nullopt, true), 1);
    line->addStretch(0);
    rows_->addWidget(uiAnchor(slow, "welcome.diagSlow"));
}

QWidget* WelcomeModelsStep::speedRow(ModelEngine engine) {
    using namespace WelcomeParts;
    const auto& statuses = flow_.statuses();
    auto* row = new QWidget;
    row->setMinimumHeight(50);
    auto* line = bare(new QHBoxLayout(row), 14);
    line->setContentsMargins(16, 8, 16, 8);
    auto* names = bare(new QVBoxLayout, 2);
    names->addWidget(label(kit_.t()("s.mo.name." + welcomeEngineName(engine)), 14));
    // A model that will not come is said in words: what waits for it.
    if (statuses.need(engine) == WelcomeNeed::failed) {
        // needNote has a text for each failed engine, so the dereference relies on the check just
        // above it.
        names->addWidget(uiAnchor(label(*statuses.needNote(engine), 12, FontWeight::regular, A::subtle, true),
                                  "welcome.speed.needs"));
    }
    line->addLayout(names, 1);
    line->addWidget(speedStatusView(engine));
    return uiAnchor(row, "welcome.speed." + welcomeEngineName(engine));
}

// Anything but a running measurement becomes a pill, with a retry button beside it in two cases; a
// running one becomes a bar with its percentage.
QWidget* WelcomeModelsStep::speedStatusView(ModelEngine engine) {
    using namespace WelcomeParts;
    using Form = WelcomeSpeedStatus::Form;
    const auto status = flow_.statuses().speedStatus(engine);
    if (status.form != Form::measuring) {
        auto* pill = uiAnchor(new APill(pillKind(status.kind), status.text), "welcome.speed.pill");
        // An unmeasured model has two causes: its download failed, or the measurement ended
        // without a figure. Only the first gets a button here, and it must repeat the download, as
        // there is no model to measure yet.
        const bool failedDownload =
            status.form == Form::unmeasured && flow_.statuses().need(engine) == WelcomeNeed::failed;
        if (status.form != Form::failed && !failedDownload) return pill;
        auto* box = new QWidget;
        auto* line = bare(new QHBoxLayout(box), 10);
        line->addWidget(pill, 0, Qt::AlignVCenter);
        // The lambda holds copies of the fetch pointer, the engine and the cause, so it still
        // repeats the right work though the locals of this call are gone.
        line->addWidget(retryButton(kit_.t(), &flow_,
                                    [fetch = &flow_.fetch(), engine, failedDownload] {
                                        if (failedDownload)
                                            fetch->retryDownload(engine);
                                        else
                                            fetch->retryMeasurement(engine);
                                    }),
                        0, Qt::AlignVCenter);
        return box;
    }
    auto* box = new QWidget;
    auto* line = bare(new QHBoxLayout(box), 10);
    auto* bar = new ABar({{status.fraction, A::accent}}, 6);
    bar->setFixedSize(140, 6);
    line->addWidget(bar, 0, Qt::AlignVCenter);
    // Rounded to the nearest whole number: a fraction of 0.426 shows as "43 %".
    const auto percent = std::llround(status.fraction * 100);
    line->addWidget(
        uiAnchor(label(std::to_string(percent) + " %", 13, FontWeight::regular, A::muted), "welcome.speed.percent"));
    return box;
}

}  // namespace tolvex
