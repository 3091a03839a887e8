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
#include "SettingsWindow/InsetRadius.hpp"
#include "SettingsWindow/ModelCardParts.hpp"
#include "SettingsWindow/ModelDeleteControls.hpp"
#include "SettingsWindow/ModelDownloadRow.hpp"
#include "State/AppState.hpp"

namespace tolvex {

WhisperModelCard::WhisperModelCard(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&state_, &AppState::whisperStatusChanged, this, &WhisperModelCard::refresh);
    connect(&state_, &AppState::tChanged, this, &WhisperModelCard::rebuild);
    rebuild();
}

void WhisperModelCard::remove() {
    confirmDelete_ = false;
    ModelActions::remove(state_, ModelEngine::recognition, {});
    rebuild();
}

std::string WhisperModelCard::progressText() const {
    const auto& status = state_.whisperStatus();
    return state_.t()("voice.downloading",
                      {{"received", formatMB(state_, status.received)}, {"total", formatMB(state_, status.total)}});
}

// The layout, the error and the confirmation decide the body; the progress alone is updated in place.
void WhisperModelCard::refresh() {
    const auto& status = state_.whisperStatus();
    if (progress_ && status.downloading && !status.installed && shape_ == std::optional<std::string>("downloading")) {
        progress_->set(progressText(), status.received, status.total);
        return;
    }
    rebuild();
}

void WhisperModelCard::rebuild() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    const auto& status = state_.whisperStatus();
    const auto& t = state_.t();
    body_ = ModelCardParts::box(SkinColors::current().sunken, insetRadius(Skins::current()), 12, 10);
    body_->setObjectName("whisper:card");
    if (status.installed) {
        shape_ = "installed";
        body_->layout()->addWidget(installedView());
    } else if (status.downloading) {
        shape_ = "downloading";
        progress_ =
            new ModelDownloadRow(t("voice.cancel"), [this] { ModelActions::cancel(state_, ModelEngine::recognition); });
        progress_->set(progressText(), status.received, status.total);
        body_->layout()->addWidget(progress_);
    } else {
        shape_ = "missing";
        body_->layout()->addWidget(missingView());
    }
    layout()->addWidget(body_);
}

QWidget* WhisperModelCard::installedView() {
    const auto& t = state_.t();
    const auto summary = [this, &t] {
        auto* view = new QWidget;
        auto* row = kit::bareRow(view, 10);
        row->addWidget(new DSSymbol("checkmark.circle", 15, 1.5, SkinColors::current().success), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(cardText(t("voice.installed", {{"size", formatMB(state_, state_.whisperStatus().sizeOnDisk)}}),
                                  13, kit::FontWeight::semibold));
        texts->addWidget(cardText(t("voice.installedDesc"), 12, kit::FontWeight::regular, SkinColors::current().muted));
        row->addLayout(texts, 1);
        return view;
    };
    const auto actions = [this, &t] {
        return ModelDeleteControls{confirmDelete_, t("voice.deleteConfirm"),
                                   [this] {
                                       confirmDelete_ = true;
                                       rebuild();
                                   },
                                   [this] {
                                       confirmDelete_ = false;
                                       rebuild();
                                   },
                                   [this] { remove(); }}
            .make(t);
    };
    return ModelCardParts::installed(summary, actions, 12, 10);
}

QWidget* WhisperModelCard::missingView() {
    const auto& t = state_.t();
    const auto& status = state_.whisperStatus();
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new Callout(Callout::Tone::info, std::nullopt,
                                  cardText(t("voice.modelNeeded", {{"size", formatMB(state_, status.total)}}), 12)));
    if (status.error) {
        auto* error = cardText(t("voice.downloadFailed", {{"error", *status.error}}), 12, kit::FontWeight::regular,
                               SkinColors::current().dangerText);
        error->setObjectName("model:error");
        column->addWidget(error);
    }
    column->addWidget(
        ModelCardParts::downloadButton(t(status.error ? "voice.retry" : "voice.download"),
                                       [this] { ModelActions::download(state_, ModelEngine::recognition, {}); }),
        0, Qt::AlignLeading);
    return view;
}

}  // namespace tolvex
