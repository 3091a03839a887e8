#include "SettingsWindow/PermissionsTab.hpp"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "Kit/A/Callout.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsSection/SPermissions.hpp"
#include "SettingsWindow/PermissionBadge.hpp"
#include "SettingsWindow/TabText.hpp"
#include "SettingsWindow/WatcherCard.hpp"
#include "State/PermissionsStatus.hpp"

namespace tolvex {

namespace {

constexpr int tabSpacing = 14;
constexpr double permissionSpinnerSize = 11;

// A control and, while `busy`, a spinner just before it, 6 apart.
QWidget* withSpinner(QWidget* control, bool busy) {
    auto* holder = new QWidget();
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (busy) line->addWidget(new Spinner(permissionSpinnerSize, SkinColors::current().muted), 0, Qt::AlignVCenter);
    line->addWidget(control, 0, Qt::AlignVCenter);
    return holder;
}

DSButton* smallButton(const std::string& title, const std::string& symbol, const char* name) {
    auto* button = new DSButton({DSVariant::secondary, DSSize::sm, false}, title, symbol);
    button->setObjectName(name);
    return button;
}

}  // namespace

PermissionsTab::Summary PermissionsTab::summary(const PermissionsStatus& permissions) {
    const SkinColors& colours = SkinColors::current();
    if (!permissions.allGranted())
        return {"settings.needPermissions", "settings.needPermissionsDesc", "exclamationmark.triangle",
                colours.warning};
    // Granted so far, but only a check can tell whether the computer's sound comes through.
    if (!permissions.outsound())
        return {"settings.grantedButAudio", "settings.grantedButAudioDesc", "checkmark.shield", colours.success};
    return {"settings.allGranted", "settings.allGrantedDesc", "checkmark.shield", colours.success};
}

PermissionsTab::PermissionsTab(const KitContext& ui, ServiceLinks& links, const RecordsState& records,
                               PermissionsStatus& permissions, std::function<void()> requestTrust, QWidget* parent)
    : QWidget(parent), ui_(ui), permissions_(permissions), requestTrust_(std::move(requestTrust)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(tabSpacing);
    body_ = new QVBoxLayout();
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(tabSpacing);
    column->addLayout(body_);
    watcher_ = new WatcherCard(ui_, links, records, permissions_);
    column->addWidget(watcher_);
    column->addStretch(1);
    rebuild();
    // A button of the rows may be what changed the record: they are made again once its click has returned, once
    // for all the changes until then.
    connect(&permissions_, &PermissionsStatus::changed, this, [this] {
        if (std::exchange(rebuildDue_, true)) return;
        QTimer::singleShot(0, this, [this] {
            rebuildDue_ = false;
            rebuild();
        });
    });
}

void PermissionsTab::rebuild() {
    while (auto* item = body_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& t = ui_.t();
    const PermissionsStatus& p = permissions_;
    const auto known = [&p](bool granted) { return p.loaded() ? std::optional(granted) : std::nullopt; };
    body_->addWidget(header());
    body_->addWidget(row("perm.accessibility", "perm.accessibilityText", known(p.accessibility()),
                         p.loaded() && !p.accessibility() ? trustButton() : nullptr, std::nullopt));
    // The X11 session's keys and the microphone are open to every app: nothing to grant.
    body_->addWidget(
        row("perm.inputMonitoring", "perm.inputMonitoringText", known(p.inputMonitoring()), nullptr, std::nullopt));
    body_->addWidget(row("perm.microphone", "perm.microphoneText", known(p.microphone()), nullptr, std::nullopt));
    const std::optional<std::string> denied =
        p.outsound() == false ? std::optional(t("perm.outsoundDenied")) : std::nullopt;
    body_->addWidget(row("native.perm.outsound", "native.perm.outsoundText", p.outsound(), checkButton(), denied));
}

QWidget* PermissionsTab::header() const {
    const auto& t = ui_.t();
    const Summary shown = summary(permissions_);
    auto* band = new QWidget();
    band->setObjectName("permissions:header");
    kit::bordered(band, shown.colour.opacity(0.08), kit::cardCornerRadius(Skins::current()), shown.colour.opacity(0.3));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->addWidget(new DSSymbol(shown.symbol, 15, 1.8, shown.colour), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* title = tabText(t(shown.title), 13, QFont::DemiBold, std::nullopt);
    title->setObjectName("permissions:title");
    texts->addWidget(title);
    auto* description = tabText(t(shown.description), 12, QFont::Normal, SkinColors::current().muted);
    description->setObjectName("permissions:description");
    texts->addWidget(description);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    const bool checking = permissions_.checking();
    auto* refresh = smallButton(t("settings.refresh"), checking ? "" : "arrow.clockwise", "permissions:refresh");
    refresh->setEnabled(!checking);
    PermissionsStatus& permissions = permissions_;
    connect(refresh, &QAbstractButton::clicked, band, [&permissions] { permissions.refresh(); });
    row->addWidget(withSpinner(refresh, checking), 0, Qt::AlignTop);
    return band;
}

QWidget* PermissionsTab::row(const std::string& title, const std::string& explanation, std::optional<bool> state,
                             QWidget* control, std::optional<std::string> note) const {
    const auto& t = ui_.t();
    auto* holder = new QWidget();
    holder->setObjectName(QString::fromStdString("permissions:" + title));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    auto* named = new QWidget();
    auto* flow = new FlowLayout(8, std::nullopt, named);
    auto* name = tabText(t(title), 13, QFont::DemiBold, std::nullopt);
    name->setWrapping(false);
    flow->addWidget(name);
    flow->addWidget(new PermissionBadge(t, state));
    top->addWidget(named, 1, Qt::AlignTop);
    if (control) top->addWidget(control, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(tabText(t(explanation), 12, QFont::Normal, SkinColors::current().muted));
    if (note) {
        auto* text = tabText(*note, 12, QFont::Normal, std::nullopt);
        column->addWidget(new Callout(Callout::Tone::warning, std::nullopt, text));
    }
    return holder;
}

QWidget* PermissionsTab::trustButton() const {
    auto* button = smallButton(ui_.t()("s.pe.open"), "", "permissions:trust");
    PermissionsStatus& permissions = permissions_;
    connect(button, &QAbstractButton::clicked, this,
            [&permissions, this] { SPermissions::grantAccessibility(permissions, requestTrust_); });
    return button;
}

QWidget* PermissionsTab::checkButton() const {
    const bool checking = permissions_.checkingOutsound();
    auto* button = smallButton(ui_.t()("perm.check"), "", "permissions:check");
    button->setEnabled(!checking);
    PermissionsStatus& permissions = permissions_;
    connect(button, &QAbstractButton::clicked, this, [&permissions] { permissions.checkOutsound(); });
    return withSpinner(button, checking);
}

}  // namespace tolvex
