#include "SettingsWindow/ModelFileCard.hpp"

#include <QVBoxLayout>

#include "Kit/Style/SkinColors.hpp"
#include "PageKit/ModelActions.hpp"
#include "PageKit/PausedDownloadRow.hpp"
#include "SettingsWindow/FormatMB.hpp"
#include "SettingsWindow/InsetRadius.hpp"
#include "SettingsWindow/ModelCardParts.hpp"
#include "SettingsWindow/ModelDeleteControls.hpp"
#include "SettingsWindow/ModelDownloadRow.hpp"
#include "State/AppState.hpp"

namespace tolvex {

ModelFileCard::ModelFileCard(AppState& state, Look look, QWidget* parent)
    : QWidget(parent), state_(state), look_(look) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    state_.ui().texts.onChange(this, &ModelFileCard::rebuild);
}

void ModelFileCard::remove() {
    confirmDelete_ = false;
    ModelActions::remove(state_.models(), state_.settings(), state_.links(), look_.engine, {});
    rebuild();
}

std::string ModelFileCard::progressText() const {
    const Files now = files();
    return state_.ui().t()(look_.downloadingText, {{"received", formatMB(state_.ui(), now.received)},
                                                   {"total", formatMB(state_.ui(), now.total)}});
}

void ModelFileCard::refresh() {
    const Files now = files();
    if (progress_ && now.downloading && !now.installed && shape_ == std::optional<std::string>("downloading")) {
        progress_->set(progressText(), now.received, now.total);
        return;
    }
    rebuild();
}

void ModelFileCard::rebuild() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    const Files now = files();
    body_ = ModelCardParts::box(SkinColors::current().sunken, insetRadius(Skins::current()), 12, look_.spacing);
    body_->setObjectName(look_.name);
    // Installed wins over a download that still runs: only missing files would be fetched.
    if (now.installed) {
        shape_ = "installed";
        body_->layout()->addWidget(installedView());
    } else if (now.downloading) {
        shape_ = "downloading";
        progress_ = new ModelDownloadRow(state_.ui().t()("voice.cancel"),
                                         [this] { ModelActions::cancel(state_.models(), look_.engine); });
        progress_->set(progressText(), now.received, now.total);
        body_->layout()->addWidget(progress_);
    } else {
        shape_ = "missing";
        body_->layout()->addWidget(missingView());
    }
    layout()->addWidget(body_);
}

void ModelFileCard::addDownloadControl(QVBoxLayout* column, const std::string& title) {
    const auto download = [this] { ModelActions::download(state_.models(), state_.settings(), look_.engine, {}); };
    const Files now = files();
    if (!now.paused) {
        column->addWidget(ModelCardParts::downloadButton(title, download), 0, Qt::AlignLeading);
        return;
    }
    auto* row = new PausedDownloadRow(
        state_.ui(), std::string(rawValue(look_.engine)),
        {.resume = download, .remove = [this] { ModelActions::removePaused(state_.models(), look_.engine, {}); }});
    row->set(*now.paused, now.total);
    column->addWidget(row);
}

QWidget* ModelFileCard::deleteControls(const std::string& confirmText) {
    return ModelDeleteControls{confirmDelete_, confirmText,
                               [this] {
                                   confirmDelete_ = true;
                                   rebuild();
                               },
                               [this] {
                                   confirmDelete_ = false;
                                   rebuild();
                               },
                               [this] { remove(); }}
        .make(state_.ui().t());
}

}  // namespace tolvex
