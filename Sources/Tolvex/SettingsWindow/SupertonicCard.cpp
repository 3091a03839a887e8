#include "SettingsWindow/SupertonicCard.hpp"

#include <QVBoxLayout>

#include "Kit/Base/BareRow.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Look.hpp"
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

SupertonicCard::SupertonicCard(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(&state_, &AppState::supertonicStatusChanged, this, &SupertonicCard::refresh);
    connect(&state_, &AppState::tChanged, this, &SupertonicCard::rebuild);
    rebuild();
}

void SupertonicCard::remove() {
    confirmDelete_ = false;
    ModelActions::remove(state_, ModelEngine::voice, {});
    rebuild();
}

std::string SupertonicCard::progressText() const {
    const auto& status = state_.supertonicStatus();
    return state_.t()("tts.downloading",
                      {{"received", formatMB(state_, status.received)}, {"total", formatMB(state_, status.total)}});
}

// The state, the error and the confirmation decide the body; the progress alone is updated in place.
void SupertonicCard::refresh() {
    const auto& status = state_.supertonicStatus();
    if (progress_ && status.downloading && !status.installed && shape_ == std::optional<std::string>("downloading")) {
        progress_->set(progressText(), status.received, status.total);
        return;
    }
    rebuild();
}

void SupertonicCard::rebuild() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    const auto& status = state_.supertonicStatus();
    const auto& t = state_.t();
    body_ = ModelCardParts::box(SkinColors::current().sunken, insetRadius(Skins::current()), 12, 8);
    body_->setObjectName("supertonic:card");
    // Installed wins over a download that still runs: only missing files would be fetched.
    if (status.installed) {
        shape_ = "installed";
        body_->layout()->addWidget(installedView());
    } else if (status.downloading) {
        shape_ = "downloading";
        progress_ =
            new ModelDownloadRow(t("voice.cancel"), [this] { ModelActions::cancel(state_, ModelEngine::voice); });
        progress_->set(progressText(), status.received, status.total);
        body_->layout()->addWidget(progress_);
    } else {
        shape_ = "missing";
        body_->layout()->addWidget(missingView());
    }
    layout()->addWidget(body_);
}

QWidget* SupertonicCard::installedView() {
    const auto& t = state_.t();
    const auto summary = [this, &t] {
        auto* view = new QWidget;
        auto* row = kit::bareRow(view, 8);
        row->addWidget(new DSSymbol("checkmark.circle", 13, 1.5, SkinColors::current().success), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            cardText(t("tts.installed", {{"size", formatMB(state_, state_.supertonicStatus().sizeOnDisk)}}), 13));
        texts->addWidget(cardText(t("tts.desc"), 12, kit::FontWeight::regular, SkinColors::current().muted));
        row->addLayout(texts, 1);
        return view;
    };
    const auto actions = [this, &t] {
        return ModelDeleteControls{confirmDelete_, t("tts.deleteConfirm"),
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
    return ModelCardParts::installed(summary, actions, 12, 8);
}

QWidget* SupertonicCard::missingView() {
    const auto& t = state_.t();
    const auto& status = state_.supertonicStatus();
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(cardText(t("tts.title"), 13, kit::FontWeight::semibold));
    auto* needed = new DSLabel({6}, t("tts.modelNeeded", {{"size", formatMB(state_, status.total)}}), "info.circle");
    needed->setFont(kit::font(12));
    kit::setForeground(needed, SkinColors::current().muted);
    column->addWidget(needed);
    column->addWidget(cardText(t("tts.desc"), 12, kit::FontWeight::regular, SkinColors::current().muted));
    if (status.error) {
        auto* error = cardText(*status.error, 12, kit::FontWeight::regular, SkinColors::current().dangerText);
        error->setObjectName("model:error");
        column->addWidget(error);
    }
    column->addWidget(
        ModelCardParts::downloadButton(t(status.error ? "voice.retry" : "tts.download"),
                                       [this] { ModelActions::download(state_, ModelEngine::voice, {}); }),
        0, Qt::AlignLeading);
    return view;
}

}  // namespace tolvex
