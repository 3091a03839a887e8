/*
 * Builds a settings card with one line of title, done label and restart button, and a description
 * below it. A press runs from the button's clicked signal into restart, which restarts the
 * service, shows the label, refreshes the permissions and leaves a delayed call to hide the label
 * again. The flag and the label change together in setRestarted.
 */
#include "SettingsWindow/WatcherCard.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "InlineAssist/InlineAssistService.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/TabText.hpp"
#include "State/AppState.hpp"
#include "State/PermissionsStatus.hpp"

namespace tolvex {

WatcherCard::WatcherCard(AppState& state, PermissionsStatus& permissions, QWidget* parent)
    : SettingsCard(parent), state_(state), permissions_(permissions), calls_(MainQueue::shared()) {
    const auto& t = state_.ui().t();
    const SkinColors& colours = SkinColors::current();
    auto* line = new QWidget();
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The stretch of 1 gives the title the spare width, which keeps the label and button at the
    // far end.
    row->addWidget(tabText(t("settings.watcher"), 13, QFont::DemiBold, std::nullopt), 1);
    row->addSpacing(8);
    done_ = new DSLabel({.spacing = 4}, t("settings.restarted"), "checkmark.circle");
    done_->setObjectName("watcher:restarted");
    QFont font = done_->font();
    font.setPixelSize(12);
    done_->setFont(font);
    kit::setForeground(done_, colours.success);
    // Hidden from the start to agree with restarted_, which begins false.
    done_->hide();
    row->addWidget(done_, 0, Qt::AlignVCenter);
    restart_ = new DSButton({DSVariant::secondary, DSSize::sm, false}, t("settings.restart"), "arrow.clockwise");
    restart_->setObjectName("watcher:restart");
    connect(restart_, &QAbstractButton::clicked, this, &WatcherCard::restart);
    row->addWidget(restart_, 0, Qt::AlignVCenter);
    add(line);
    // Under the line at the card's full width: a wrapping text beside the buttons would be cut in the card.
    add(tabText(t("settings.watcherDesc"), 12, QFont::Normal, colours.muted));
}

void WatcherCard::restart() {
    // The service pointer may be null; the press then still refreshes the permissions and shows
    // the label.
    if (InlineAssistService* service = state_.inlineAssist()) service->restart();
    setRestarted(true);
    // Presses at 0 s and 2 s: the label goes at 2.5 s, and the wait ending at 4.5 s finds it
    // hidden already.
    permissions_.refresh();
    // Each press starts its own wait; the first to end takes the label away.
    calls_.after(state_.clock(), restartedFor, {}, [this] { setRestarted(false); });
}

void WatcherCard::setRestarted(bool restarted) {
    restarted_ = restarted;
    done_->setVisible(restarted);
}

}  // namespace tolvex
