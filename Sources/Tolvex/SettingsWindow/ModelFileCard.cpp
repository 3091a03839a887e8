/*
 * Shows the files of one engine's model as installed, downloading or missing, and switches between
 * the three. files() gives the present state, and installedView() and missingView() give the
 * contents that rebuild() puts into a new body. refresh() updates a running download in place and
 * otherwise falls back to rebuild(). The constructor makes only an empty layout, so the first body
 * appears with the first call of either.
 */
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
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

ModelFileCard::ModelFileCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings,
                             const ServiceLinks& links, Look look, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), settings_(settings), links_(links), look_(look) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    ui_.texts.onChange(this, &ModelFileCard::rebuild);
}

// The flag is cleared first, so that a rebuild set off by the removal already shows the card
// without the question.
void ModelFileCard::remove() {
    confirmDelete_ = false;
    ModelActions::remove(models_, settings_, links_, look_.engine, {});
    rebuild();
}

std::string ModelFileCard::progressText() const {
    const Files now = files();
    return ui_.t()(look_.downloadingText,
                   {{"received", formatMB(ui_, now.received)}, {"total", formatMB(ui_, now.total)}});
}

void ModelFileCard::refresh() {
    const Files now = files();
    // shape_ tells what the body shows and `now` what it should show; the row is updated only if
    // both say downloading. When the files become installed, the card is rebuilt even if the
    // download flag is still set.
    if (progress_ && now.downloading && !now.installed && shape_ == std::optional<std::string>("downloading")) {
        progress_->set(progressText(), now.received, now.total);
        return;
    }
    rebuild();
}

void ModelFileCard::rebuild() {
    if (body_) {
        // The ask and dismiss buttons call rebuild() from inside this body, so it is hidden now
        // and freed only after their click handler has returned.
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
        // The other branches leave progress_ as it is, which is why refresh() checks shape_
        // besides the pointer.
        progress_ =
            new ModelDownloadRow(ui_.t()("voice.cancel"), [this] { ModelActions::cancel(models_, look_.engine); });
        progress_->set(progressText(), now.received, now.total);
        body_->layout()->addWidget(progress_);
    } else {
        shape_ = "missing";
        body_->layout()->addWidget(missingView());
    }
    layout()->addWidget(body_);
}

// Install and Resume run the same download action; only the control differs. Subclass views can
// place it in their column with a title of their own.
void ModelFileCard::addDownloadControl(QVBoxLayout* column, const std::string& title) {
    const auto download = [this] { ModelActions::download(models_, settings_, look_.engine, {}); };
    const Files now = files();
    // Tests whether a paused size is present, not whether it is above zero.
    if (!now.paused) {
        column->addWidget(ModelCardParts::downloadButton(title, download), 0, Qt::AlignLeading);
        return;
    }
    auto* row = new PausedDownloadRow(
        ui_, std::string(rawValue(look_.engine)),
        {.resume = download, .remove = [this] { ModelActions::removePaused(models_, look_.engine, {}); }});
    row->set(*now.paused, now.total);
    column->addWidget(row);
}

QWidget* ModelFileCard::deleteControls(const std::string& confirmText) {
    // The flag is copied into the controls when they are made, so each change of confirmDelete_
    // needs a rebuild to become visible.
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
        .make(ui_.t());
}

}  // namespace tolvex
