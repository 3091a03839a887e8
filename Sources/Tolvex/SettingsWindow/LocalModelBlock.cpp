/*
 * Builds the card of one local model from a status snapshot: quality ratings, a speed line if
 * installed, sizes, and an area that depends on the phase. The phase is settled in the
 * constructor, and stateArea() picks the matching widgets once. Later calls to progress() only
 * refresh the numbers of an existing download row, so a change of phase needs a new block.
 */
#include "SettingsWindow/LocalModelBlock.hpp"

#include <QGridLayout>
#include <QVBoxLayout>

#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Localization/NumberFormatter.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "PageKit/PausedDownloadRow.hpp"
#include "SettingsWindow/CardText.hpp"
#include "SettingsWindow/FormatMB.hpp"
#include "SettingsWindow/ModelCardParts.hpp"
#include "SettingsWindow/ModelDownloadRow.hpp"
#include "SettingsWindow/ModelSpeedLine.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

namespace {

// Each entry is both a key into the model's quality map and the ending of a "local.q." text key;
// the order here is the order of the rows.
constexpr const char* qualityKeys[] = {"grammar", "style", "completion", "translation"};

// Aurora leaves the switch and takes the final 14. With no default label, compilers can warn when
// a new skin is not handled.
double blockRadius(Skin skin) {
    switch (skin) {
        case Skin::indigo:
            return 12;
        case Skin::graphite:
            return 8;
        case Skin::aurora:
            break;
    }
    return 14;
}

// The rating chip: a pill in the rating's colour; "none" quieter, on no fill.
QWidget* ratingChip(const std::string& text, const std::string& rating) {
    const SkinColors& colours = SkinColors::current();
    const bool none = rating == "none";
    // Ratings not named here, "standard" among them, fall through to the muted colour.
    const DynColor colour = rating == "extra"                      ? colours.success
                            : rating == "high" || rating == "good" ? colours.accent
                            : none                                 ? colours.subtle
                                                                   : colours.muted;
    auto* chip = new QWidget;
    chip->setObjectName(QString::fromStdString("quality:" + rating));
    auto* row = kit::bareRow(chip, 0);
    row->setContentsMargins(8, 2, 8, 2);
    row->addWidget(cardText(text, 11, none ? kit::FontWeight::medium : kit::FontWeight::semibold, colour, false));
    kit::pill(chip, colour.opacity(none ? 0 : 0.1), colour.opacity(none ? 0.3 : 0.35));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

}  // namespace

// Downloading is tested first, so an installed model that is fetching an update counts as
// downloading. A null status means not installed; errors and paused downloads do not affect the
// phase and are dealt with in the areas.
LocalModelBlock::Phase LocalModelBlock::phase(const LocalLlmStatus* status) {
    if (status && status->downloading) return Phase::downloading;
    if (status && status->installed) return Phase::installed;
    return Phase::notInstalled;
}

// Counts in decimal gigabytes. Below one billion bytes a second fraction digit is allowed, so
// 750,000,000 gives 0.75, while 4,900,000,000 gives 4.9. If formatting fails, the text is built
// with an empty number.
std::string LocalModelBlock::gb(const KitContext& ui, std::int64_t bytes) {
    NumberFormatter formatter(tag(ui.t().locale()));
    formatter.fractionDigits(1, bytes < 1'000'000'000 ? 2 : 1);
    return ui.t()("local.gb", {{"n", formatter.format(static_cast<double>(bytes) / 1e9).value_or("")}});
}

LocalModelBlock::LocalModelBlock(const InterfaceState& ui, ModelsState& models, SettingsDraft& draft,
                                 const LocalLlmModel& model, const LocalLlmStatus* status, Actions actions,
                                 QWidget* parent)
    : QWidget(parent), ui_(ui), model_(model) {
    setObjectName(QString::fromStdString("local:" + model.id));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    const SkinColors& colours = SkinColors::current();
    kit::bordered(this, colours.surface, blockRadius(Skins::current()), colours.line);
    column->addWidget(qualityGrid());
    // Tests the installed flag rather than the phase, so the speed line stays while an installed
    // model downloads its update.
    if (status && status->installed) {
        column->addWidget(new ModelSpeedLine(ui_, models, draft, ModelEngine::translation,
                                             {ModelEngine::translation, model.id, ui_.t()("models.translation.title"),
                                              models.modelDevices().options()}));
    }
    column->addWidget(specChips());
    column->addWidget(stateArea(status, std::move(actions)));
}

QWidget* LocalModelBlock::qualityGrid() const {
    const auto& t = ui_.t();
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(6);
    int row = 0;
    for (const char* key : qualityKeys) {
        const auto found = model_.quality.find(key);
        // A model without a rating for this key is shown as "standard", so the grid has the same
        // rows for every model.
        const std::string rating = found == model_.quality.end() ? "standard" : found->second;
        auto* label =
            cardText(t(std::string("local.q.") + key), 12, kit::FontWeight::regular, SkinColors::current().muted);
        layout->addWidget(label, row, 0, Qt::AlignLeading | Qt::AlignVCenter);
        layout->addWidget(ratingChip(t("local.q." + rating), rating), row, 1, Qt::AlignLeading | Qt::AlignVCenter);
        ++row;
    }
    // The empty third column takes the spare width, which keeps the chips close to their labels.
    layout->setColumnStretch(2, 1);
    return grid;
}

QWidget* LocalModelBlock::specChips() const {
    const auto& t = ui_.t();
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(14, 6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> specs[] = {{"internaldrive", "local.spec.disk"},
                                                         {"memorychip", "local.spec.ram"}};
    for (const auto& [icon, key] : specs) {
        // The key is made a std::string so that the text is compared; two char pointers would
        // compare addresses. Any key other than the disk one gets the memory size.
        const auto bytes = std::string(key) == "local.spec.disk" ? model_.diskBytes : model_.ramBytes;
        auto* label = new DSLabel({4}, t(key, {{"size", gb(ui_, bytes)}}), icon);
        label->setFont(kit::font(12));
        kit::setForeground(label, SkinColors::current().muted);
        flow->addWidget(label);
    }
    return chips;
}

std::string LocalModelBlock::progressText(const LocalLlmStatus& status) const {
    return ui_.t()("local.downloading",
                   {{"received", formatMB(ui_, status.received)}, {"total", formatMB(ui_, status.total)}});
}

// False means the block was built without a download row and nothing was updated. The phase of the
// given status is not checked here.
bool LocalModelBlock::progress(const LocalLlmStatus& status) {
    if (!download_) return false;
    download_->set(progressText(status), status.received, status.total);
    return true;
}

QWidget* LocalModelBlock::stateArea(const LocalLlmStatus* status, Actions actions) {
    switch (phase(status)) {
        case Phase::installed:
            // Dereferencing is fine in this case and the next, since phase() returns them only for
            // a status that is not null.
            return installedArea(*status, std::move(actions));
        case Phase::downloading:
            download_ = new ModelDownloadRow(ui_.t()("voice.cancel"), actions.cancel);
            // Filled at once, so the row has its figures before the first call to progress().
            download_->set(progressText(*status), status->received, status->total);
            return download_;
        case Phase::notInstalled:
            break;
    }
    return notInstalledArea(status, actions);
}

QWidget* LocalModelBlock::installedArea(const LocalLlmStatus& status, Actions actions) const {
    const auto& t = ui_.t();
    const SkinColors& colours = SkinColors::current();
    const auto line = [&] {
        auto* view = new QWidget;
        auto* row = kit::bareRow(view, 8);
        row->addWidget(new DSSymbol("checkmark.circle", 13, 1.5, colours.success), 0, Qt::AlignVCenter);
        row->addWidget(cardText(t("local.installed", {{"size", formatMB(ui_, status.sizeOnDisk)}}), 13), 1,
                       Qt::AlignVCenter);
        return view;
    };
    // Like `line`, this is a maker and not a finished widget. Both capture locals by reference, so
    // they may be called only until installedArea() returns.
    const auto remove = [&] { return actions.remove.make(t); };
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(ModelCardParts::installed(line, remove, 8, 8, Qt::AlignVCenter));
    // An error of an installed model is shown only inside this offer, next to the button that
    // tries again. The button quotes the model's approximate download size, whereas the line above
    // gives the size on disk.
    if (status.outdated) {
        auto* offer = new QWidget;
        auto* lines = new QVBoxLayout(offer);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(8);
        lines->addWidget(cardText(t("local.updateHint"), 12, kit::FontWeight::regular, colours.muted));
        if (status.error) {
            auto* error = cardText(*status.error, 12, kit::FontWeight::regular, colours.dangerText);
            error->setObjectName("model:error");
            lines->addWidget(error);
        }
        auto* update = ModelCardParts::downloadButton(t("local.update", {{"size", formatMB(ui_, model_.approxBytes)}}),
                                                      actions.download, !actions.anyDownloading);
        uiAnchor(update, "local.update." + model_.id);
        lines->addWidget(update, 0, Qt::AlignLeading);
        column->addWidget(offer);
    }
    return area;
}

QWidget* LocalModelBlock::notInstalledArea(const LocalLlmStatus* status, const Actions& actions) const {
    const auto& t = ui_.t();
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The error is added before the paused check, so it appears above either the paused row or the
    // download button.
    if (status && status->error) {
        auto* error = cardText(*status->error, 12, kit::FontWeight::regular, SkinColors::current().dangerText);
        error->setObjectName("model:error");
        column->addWidget(error);
    }
    // A paused download replaces the plain download button, hence the early return. Its resume
    // uses the same `download` action as a fresh start, so that action has to serve both cases.
    if (status && status->paused) {
        auto* paused =
            new PausedDownloadRow(ui_, model_.id, {.resume = actions.download, .remove = actions.removePaused});
        paused->set(*status->paused, model_.approxBytes, !actions.anyDownloading);
        column->addWidget(paused);
        return area;
    }
    column->addWidget(ModelCardParts::downloadButton(t("local.download", {{"size", formatMB(ui_, model_.approxBytes)}}),
                                                     actions.download, !actions.anyDownloading),
                      0, Qt::AlignLeading);
    return area;
}

}  // namespace tolvex
