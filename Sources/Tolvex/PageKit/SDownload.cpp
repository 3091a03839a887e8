/*
 * Shows and controls the download of one engine's local model. The constructor builds the parts
 * once; after that redraw() reads the status record again and shows, hides and relabels them. The
 * buttons hand their work to ModelActions and change nothing on screen themselves, so what is seen
 * follows from the status. One of three controls is visible at a time: the download button, the
 * progress group or the paused row, with a failure text beside them where needed.
 */
#include "PageKit/SDownload.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Localization/Localizer.hpp"
#include "ModelFiles/DownloadWaitText.hpp"
#include "PageKit/DownloadFailureText.hpp"
#include "PageKit/ModelActions.hpp"
#include "PageKit/PausedDownloadRow.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelWatch.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

// Where the engine's download stands, as its status record says.
struct Transfer {
    // transferOf() fills these fields by position, so their order must match its lists. Swapping
    // `received` and `total` would still compile, as both have the same type.
    bool running = false;
    std::int64_t received = 0;
    std::int64_t total = 0;
    std::optional<DownloadPhase> phase{};
    std::optional<RetryReason> retryReason{};
    std::optional<DownloadFailure> failure{};  // how the last download ended, when it failed

    // received / total, a total below 1 read as 1, capped at 1: a server that names no length still fills the
    // bar only to its end.
    double fraction() const {
        return std::min(1.0, static_cast<double>(received) / static_cast<double>(std::max<std::int64_t>(total, 1)));
    }
};

Transfer transferOf(const KitContext& ui, const ModelsState& models, const SettingsState& settings,
                    ModelEngine engine) {
    // Brings three separate status records into one shape, so that redraw() need not know which
    // engine it serves.
    switch (engine) {
        case ModelEngine::translation: {
            // No status for the chosen model: not downloading.
            const auto entry = models.localStatus().find(SModelLine::model(ui, models, settings, engine).id);
            if (entry == models.localStatus().end()) return {};
            const auto& status = entry->second;
            return {status.downloading, status.received,    status.total,
                    status.phase,       status.retryReason, status.failure};
        }
        case ModelEngine::recognition: {
            const auto& status = models.whisperStatus();
            return {status.downloading, status.received,    status.total,
                    status.phase,       status.retryReason, status.failure};
        }
        case ModelEngine::voice: {
            const auto& status = models.supertonicStatus();
            return {status.downloading, status.received,    status.total,
                    status.phase,       status.retryReason, status.failure};
        }
    }
    return {};
}

// The failure's words wrap beside the button rather than push the row's name away.
constexpr int failureWidth = 300;
constexpr int failureGap = 10;

}  // namespace

SDownload::SDownload(const InterfaceState& ui, ModelsState& models, SettingsState& settings, ModelEngine engine,
                     QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), settings_(settings), engine_(engine) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = kit::bareRow(this, failureGap);
    // The engine's raw value ends the anchor name, which keeps the same part apart in the rows of
    // different engines.
    failure_ = uiAnchor(new KitLabel, "s.mo.failure." + std::string(rawValue(engine)));
    failure_->setFont(kit::font(12));
    failure_->setColour(A::dangerText);
    failure_->setWrapping(true);
    failure_->setMaximumWidth(failureWidth);
    row->addWidget(failure_, 0, Qt::AlignVCenter);
    download_ =
        uiAnchor(new AButton(CapsuleLabel{"download", {}}, {AButtonStyle::Kind::primary, AButtonStyle::Size::s}),
                 "s.mo.download." + std::string(rawValue(engine)));
    connect(download_, &QAbstractButton::clicked, this, &SDownload::download);
    row->addWidget(download_, 0, Qt::AlignVCenter);

    progress_ = new QWidget;
    auto* parts = kit::bareRow(progress_, 8);
    percent_ = new KitLabel;
    percent_->setFont(kit::font(12, kit::FontWeight::regular, kit::FontDesign::monospaced));
    percent_->setColour(A::muted);
    parts->addWidget(percent_, 0, Qt::AlignVCenter);
    bar_ = new ABar({{0, A::accent}}, 6);
    bar_->setFixedSize(80, 6);
    parts->addWidget(bar_, 0, Qt::AlignVCenter);
    cancel_ = uiAnchor(new AButton(ui.t()("voice.cancel"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                       "s.mo.cancel." + std::string(rawValue(engine)));
    connect(cancel_, &QAbstractButton::clicked, this, [this] { ModelActions::cancel(models_, engine_); });
    parts->addWidget(cancel_, 0, Qt::AlignVCenter);
    row->addWidget(progress_, 0, Qt::AlignVCenter);

    const std::string name(rawValue(engine));
    // The callbacks look up the model when pressed, not when built, so they act on the model that
    // is chosen at that moment.
    paused_ = new PausedDownloadRow(
        ui, name,
        {.resume = [this] { download(); },
         .remove =
             [this] {
                 ModelActions::removePaused(models_, engine_, SModelLine::model(ui_, models_, settings_, engine_).id);
             }});
    row->addWidget(paused_, 0, Qt::AlignVCenter);

    // Must come after the parts are built, since redraw() uses them all. The direct call below
    // gives the first picture without waiting for a change.
    watchModel(ui, models, settings, engine, this, [this] { redraw(); });
    redraw();
}

std::string SDownload::percentage() const { return percent_->text(); }

void SDownload::redraw() {
    const auto& t = ui_.t();
    const auto transfer = transferOf(ui_, models_, settings_, engine_);
    const auto paused = SModelLine::paused(models_, settings_, engine_);
    // SModelLine::paused() gives none while a download runs, so the paused row and the progress
    // group never show together, and the button fills in when neither does.
    download_->setVisible(!transfer.running && !paused);
    progress_->setVisible(transfer.running);
    paused_->setVisible(paused.has_value());
    // A transfer that failed with its partial file left is said by the paused row: the connection dropped, and
    // Resume goes on from there.
    const bool cutOff = transfer.failure && DownloadFailureText::retries(*transfer.failure);
    if (paused) paused_->set(*paused, SModelLine::bytes(models_, settings_, engine_), true, cutOff);
    // The condition is (running, or paused and cut off). A failure that retrying does not mend is
    // therefore still shown beside a paused row, and a retryable one gets its text here when no
    // partial files are left.
    const auto failure = transfer.running || (paused && cutOff) ? std::nullopt : transfer.failure;
    failure_->setVisible(failure.has_value());
    failure_->setText(failure ? DownloadFailureText::of(ui_, *failure) : std::string());
    // Tests the failure that is shown, not the one in the record: while a download runs, the label
    // goes back to the plain one with the size.
    if (failure && DownloadFailureText::retries(*failure))
        download_->setLabel({"download", t("download.retry")});
    else
        download_->setLabel(
            {"download",
             t("s.mo.download", {{"size", SModelLine::gb(ui_, SModelLine::bytes(models_, settings_, engine_))}})});
    // The words are set again on each redraw, so they follow the interface language when a redraw
    // comes after it changed.
    cancel_->setLabel({{}, t("voice.cancel")});
    // Every model row has these buttons: a screen reader hears whose they are.
    const std::string model = t("s.mo.name." + std::string(rawValue(engine_)));
    // Reads the title back from the button, so this must stay after the setLabel() calls above;
    // otherwise the spoken name could keep the previous action.
    download_->setAccessibleName(
        QString::fromStdString(t("s.mo.controlOf", {{"name", model}, {"action", download_->label().title}})));
    cancel_->setAccessibleName(
        QString::fromStdString(t("s.mo.controlOf", {{"name", model}, {"action", t("voice.cancel")}})));
    const double fraction = transfer.fraction();
    // Until its first bytes come, a running download says that it connects or why it tries again, not "0 %".
    const auto waiting = DownloadWaitText::of(t, transfer.phase, transfer.retryReason);
    // Rounded to the nearest whole number: 256 of 1000 bytes give "26 %", and 996 of 1000 already
    // give "100 %".
    percent_->setText(waiting.value_or(std::to_string(std::llround(fraction * 100)) + " %"));
    bar_->setVisible(!waiting);
    bar_->setParts({{fraction, A::accent}});
    // The widget has a fixed size policy, so the layout around it must be told that the size hint
    // may have changed with the visible parts.
    updateGeometry();
}

void SDownload::download() {
    ModelActions::download(models_, settings_, engine_, SModelLine::model(ui_, models_, settings_, engine_).id);
}

}  // namespace tolvex
