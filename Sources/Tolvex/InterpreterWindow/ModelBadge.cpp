/*
 * Shows which model source translates and whether it can be reached, as a clickable capsule.
 * Settings, debug provider, account and model changes lead to `readProvider`, which stores the
 * provider's label in the view, has `testConnection` start a check if the provider or model
 * differs, and then calls `rebuild`. The check runs as a task and posts its answer to the main
 * queue, where it updates `view_.online` and rebuilds again. `rebuild` makes the row's contents
 * from `currentLook`, so state has to be written before it is called.
 */
#include "InterpreterWindow/ModelBadge.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "Concurrency/MainQueue.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterUsage.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr double symbolSize = 12;
constexpr double warningSize = 11;
constexpr double badgeSpinnerSize = 10;
constexpr double badgeFontSize = 12.5;
constexpr double fillOpacity = 0.13;
constexpr double borderOpacity = 0.35;
constexpr double graphiteRadius = 6;

DynColor tone(bool cloud) { return cloud ? Palette::nsCloud : Palette::nsLocal; }

}  // namespace

ModelBadge::Look ModelBadge::look(bool inCloud, std::optional<bool> online, const Localizer& t) {
    // `online` has three states: unset reads as checking, true as connected and false as
    // disconnected.
    const std::string word = !online ? t("main.checking") : *online ? t("main.connected") : t("main.disconnected");
    // The warning needs a failed answer: an unset `online` doesn't equal false, so a check still
    // running shows none.
    return {.symbol = inCloud ? "cloud.fill" : "lock.laptopcomputer",
            .name = needsCloudSignIn(inCloud ? "cloud" : "local")
                        ? t("ws.signInToUse")
                        : std::string(inCloud ? ModelSourceName::cloud : ModelSourceName::local),
            .cloudTone = inCloud,
            .anchor = inCloud ? "interp.source.cloud" : "interp.source.local",
            .toolTip = word + " · " + t(inCloud ? "interp.sourceCloudHelp" : "interp.sourceLocalHelp"),
            .warning = online == false};
}

ModelBadge::ModelBadge(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                       const AccountState& account, const InterpreterObserved& observed, InterpreterView& view,
                       std::function<void()> open, QWidget* parent)
    : QAbstractButton(parent), ui_(ui), settings_(settings), models_(models), observed_(observed), view_(view) {
    kit::takeKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(kit::font(badgeFontSize));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(int(padding), 0, int(padding), 0);
    row_->setSpacing(int(spacing));
    kit::followTheme(this);
    connect(this, &QAbstractButton::clicked, this, [open = std::move(open)] { open(); });
    settings.version.onChange(this, &ModelBadge::readProvider);
    observed.debugProvider.onChange(this, &ModelBadge::readProvider);
    // The translator's road also turns on the account and on whether the local model is installed.
    const auto followRoad = [this] {
        // A sign-in or model status change that keeps the provider's id is passed over, which
        // spares the label lookup and the rebuild.
        if (InterpreterUsage(observed_, ui_, settings_, models_).provider() != view_.badge.id) readProvider();
    };
    account.signedIn.onChange(this, followRoad);
    models.localStatus.onChange(this, followRoad);
    observed.working.onChange(this, &ModelBadge::rebuild);
    ui.texts.onChange(this, &ModelBadge::rebuild);
    readProvider();
}

ModelBadge::~ModelBadge() = default;

bool ModelBadge::currentlyInCloud() const {
    return InterpreterModelSource::inCloud(settings_, models_, view_.badge.id);
}

ModelBadge::Look ModelBadge::currentLook() const { return look(currentlyInCloud(), view_.online, ui_.t()); }

bool ModelBadge::spinning() const { return observed_.working(); }

void ModelBadge::readProvider() {
    const std::string id = InterpreterUsage(observed_, ui_, settings_, models_).provider();
    // The settings version is part of the key because a save can change the model and keep the id:
    // going from `7||a` to `8||a` reads the label again.
    const std::string key =
        std::to_string(settings_.version()) + "|" + observed_.debugProvider().value_or(std::string()) + "|" + id;
    if (key != providerKey_) {
        providerKey_ = key;
        const auto label = models_.translator().providerLabel(id);
        view_.badge = {id, label.source, label.model};
    }
    // Both calls read `view_.badge`, so they follow its update; the check also comes before the
    // rebuild, which then already shows a newly started check as checking.
    testConnection();
    rebuild();
}

void ModelBadge::testConnection() {
    const std::string key = view_.badge.id + "|" + view_.badge.model;
    if (key == connectionKey_) return;
    // Stored before the test for an empty id, so a late answer for the former provider no longer
    // matches.
    connectionKey_ = key;
    // Without a provider yet the last answer stands.
    if (view_.badge.id.empty()) return;
    view_.online = std::nullopt;
    ++testsStarted_;
    Translator& translator = models_.translator();
    // The task holds the translator by reference, so the translator must outlive it; the badge is
    // held through a guarded pointer that is examined on the main queue.
    test_ = Task<void>::spawn([&translator, id = view_.badge.id, key, badge = QPointer(this)](std::stop_token stop) {
        const bool success = translator.client(id).testConnection(std::nullopt, std::nullopt, stop).success;
        if (stop.stop_requested()) return;
        MainQueue::shared()->post([badge, key, success] {
            // Drops the answer if the badge is gone or has moved to another provider or model
            // since the check began.
            if (!badge || badge->connectionKey_ != key) return;
            badge->view_.online = success;
            badge->rebuild();
        });
    });
}

void ModelBadge::rebuild() {
    // `takeAt` hands over the item but not the widget, which would stay on the badge as a child if
    // it weren't deleted too.
    while (QLayoutItem* item = row_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Look now = currentLook();
    const DynColor colour = tone(now.cloudTone);
    kit::setForeground(this, colour);
    auto add = [this](QWidget* child) {
        // Clicks pass through the children to the button beneath.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->addWidget(child, 0, Qt::AlignVCenter);
    };
    add(new DSSymbol(now.symbol, symbolSize, kit::metrics::dsSymbolWeight));
    auto* name = new KitLabel(now.name);
    name->setFont(kit::font(badgeFontSize, kit::FontWeight::semibold));
    name->setMinimumWidth(name->sizeHint().width());
    add(name);
    if (now.warning)
        add(new DSSymbol("exclamationmark.triangle.fill", warningSize, kit::metrics::dsSymbolWeight,
                         SkinField::dangerText));
    if (spinning()) {
        auto* spinner = new Spinner(badgeSpinnerSize, SkinField::accent);
        kit::setToolTip(spinner, ui_.t()("interp.working"));
        spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
        row_->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    uiAnchor(this, now.anchor);
    kit::setToolTip(this, now.toolTip);
    setAccessibleName(QString::fromStdString(now.name));
    setAccessibleDescription(QString::fromStdString(now.toolTip));
    // The size policy is fixed, so the parent layout must be told that `sizeHint` has changed with
    // the new contents.
    updateGeometry();
    update();
}

QSize ModelBadge::sizeHint() const { return QSize(row_->sizeHint().width(), int(height)); }

// Presses in the corners outside the rounded shape don't count as clicks.
bool ModelBadge::hitButton(const QPoint& point) const {
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height / 2, height / 2);
    return capsule.contains(QPointF(point));
}

void ModelBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DynColor colour = tone(currentlyInCloud());
    // The focus ring takes the same radius, so it follows the outline in either case.
    const double radius = Skins::current() == Skin::graphite ? graphiteRadius : kit::metrics::capsule;
    RoundedGround::paint(painter, QRectF(rect()), kit::resolve(colour.opacity(fillOpacity), this),
                         kit::resolve(colour.opacity(borderOpacity), this), radius, 1);
    kit::paintFocusRing(painter, this, QRectF(rect()), radius);
}

}  // namespace tolvex
