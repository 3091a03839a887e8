/*
 * Supplies the parts of a model file card that are particular to speech recognition: the file
 * figures and the views for an installed and a missing model. The figures and views are read from
 * models_.whisperStatus, and a change of that record calls refresh. Downloading and deleting go
 * through controls inherited from the base card.
 */
#include "SettingsWindow/WhisperModelCard.hpp"

#include <QVBoxLayout>

#include "Kit/A/Callout.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/ModelActions.hpp"
#include "SettingsWindow/CardText.hpp"
#include "SettingsWindow/FormatMB.hpp"
#include "SettingsWindow/ModelCardParts.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

WhisperModelCard::WhisperModelCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings,
                                   const ServiceLinks& links, QWidget* parent)
    : ModelFileCard(ui, models, settings, links, {ModelEngine::recognition, "whisper:card", "voice.downloading", 10},
                    parent) {
    models_.whisperStatus.onChange(this, &WhisperModelCard::refresh);
    // Called here and not left to the base constructor, because a virtual call made there would
    // not reach this class's overrides.
    rebuild();
}

ModelFileCard::Files WhisperModelCard::files() const {
    const auto& status = models_.whisperStatus();
    // The values are matched by position, so their order must follow the fields of Files.
    return {status.installed, status.downloading, status.received, status.total, status.paused};
}

QWidget* WhisperModelCard::installedView() {
    const auto& t = ui_.t();
    const auto summary = [this, &t] {
        auto* view = new QWidget;
        auto* row = kit::bareRow(view, 10);
        // Aligned to the top so that the symbol stays beside the title when the description wraps.
        row->addWidget(new DSSymbol("checkmark.circle", 15, 1.5, SkinColors::current().success), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // An installed model shows the size it takes on disk; the missing view shows the status's
        // total instead.
        texts->addWidget(cardText(t("voice.installed", {{"size", formatMB(ui_, models_.whisperStatus().sizeOnDisk)}}),
                                  13, kit::FontWeight::semibold));
        texts->addWidget(cardText(t("voice.installedDesc"), 12, kit::FontWeight::regular, SkinColors::current().muted));
        row->addLayout(texts, 1);
        return view;
    };
    const auto actions = [this, &t] { return deleteControls(t("voice.deleteConfirm")); };
    return ModelCardParts::installed(summary, actions, 12, 10);
}

QWidget* WhisperModelCard::missingView() {
    const auto& t = ui_.t();
    const auto& status = models_.whisperStatus();
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new Callout(Callout::Tone::info, std::nullopt,
                                  cardText(t("voice.modelNeeded", {{"size", formatMB(ui_, status.total)}}), 12)));
    // The error is optional and is read only inside this branch. Its presence also picks the
    // button text below: with an error it offers a retry, without one a first download.
    if (status.error) {
        auto* error = cardText(t("voice.downloadFailed", {{"error", *status.error}}), 12, kit::FontWeight::regular,
                               SkinColors::current().dangerText);
        error->setObjectName("model:error");
        column->addWidget(error);
    }
    addDownloadControl(column, t(status.error ? "voice.retry" : "voice.download"));
    return view;
}

}  // namespace tolvex
