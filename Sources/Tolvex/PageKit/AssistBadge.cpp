/*
 * Shows a pill while the inline assistant reports a status other than ok. Everything is decided in
 * follow(), which runs at construction, when the linked assistant changes and when the assistant
 * signals a change. Each run deletes the old pill and builds a new one from the current status if
 * one is needed. The tooltip comes from helpText(), and a click asks the workspace for the models
 * settings.
 */
#include "PageKit/AssistBadge.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "InlineAssist/InlineAssistService.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Localization/DateText.hpp"
#include "State/ServiceLinks.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

// A plain button around the pill: the whole pill takes the click.
class PillButton : public QAbstractButton {
public:
    PillButton(APill* pill, QWidget* parent) : QAbstractButton(parent), pill_(pill) {
        pill->setParent(this);
        // Without this the pill, which covers the button, would receive the clicks meant for it.
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return pill_->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {}
    // No layout manages the pill, so it is fitted to the button by hand.
    void resizeEvent(QResizeEvent*) override { pill_->setGeometry(rect()); }

private:
    APill* pill_;
};

}  // namespace

std::string AssistBadge::helpText(const AssistStatus& status, const KitContext& ui, const Clock& clock) {
    if (const auto* limited = std::get_if<AssistStatus::RateLimited>(&status.value)) {
        // The limit's end is on the scale of now(), so the time left is added to the wall-clock
        // date: with 90 seconds left at 14:00:00, the text names 14:01:30.
        const auto until = clock.date() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                              limited->until - clock.now());
        return ui.t()("main.rateLimitedTitle", {{"time", DateText::mediumTime(until, ui.localeTag())}});
    }
    if (const auto* error = std::get_if<AssistStatus::Error>(&status.value)) return error->message;
    return {};
}

AssistBadge::AssistBadge(const KitContext& ui, const ServiceLinks& links, WorkspaceRoute& workspace, QWidget* parent)
    : QWidget(parent), ui_(ui), links_(links), workspace_(workspace) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    links.inlineAssist.onChange(this, &AssistBadge::follow);
    follow();
}

void AssistBadge::follow() {
    delete pill_;
    pill_ = nullptr;
    InlineAssistService* assist = links_.inlineAssist();
    // This line runs again on every change; without the unique connection each run would add one
    // more call of follow() to the next signal.
    if (assist) connect(assist, &InlineAssistService::changed, this, &AssistBadge::follow, Qt::UniqueConnection);
    setVisible(assist && !assist->status().isOk());
    if (!assist || assist->status().isOk()) return;
    const AssistStatus& status = assist->status();
    auto* button = uiAnchor(
        new PillButton(
            new APill(APill::Kind::warn, ui_.t()(status.isRateLimited() ? "main.rateLimited" : "main.assistError")),
            this),
        "main.assistBadge");
    const std::string help = helpText(status, ui_, Clock::real());
    kit::setToolTip(button, help);
    button->setAccessibleName(
        QString::fromStdString(ui_.t()(status.isRateLimited() ? "main.rateLimited" : "main.assistError")));
    connect(button, &QAbstractButton::clicked, this,
            [this] { workspace_.openSettings(SettingsSection::models, std::nullopt); });
    layout()->addWidget(button);
    QWidget::setTabOrder(kit::focusableBefore(this), button);  // where the badge stands, not at the end
    pill_ = button;
}

}  // namespace tolvex
