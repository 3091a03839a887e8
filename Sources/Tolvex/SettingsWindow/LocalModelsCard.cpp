/*
 * Builds the card of local language models and keeps it in step with the model status, the
 * interface language and the draft. A change normally ends in rebuild(), which replaces the whole
 * body; a status change that leaves shape() the same goes to the existing blocks instead. The open
 * delete confirmation is held by the card and handed to the blocks, so it survives a rebuild.
 * shape_ and blocks_ describe the body now shown and are renewed together with it.
 */
#include "SettingsWindow/LocalModelsCard.hpp"

#include <QVBoxLayout>

#include <algorithm>

#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "PageKit/ModelActions.hpp"
#include "SettingsWindow/CardText.hpp"
#include "SettingsWindow/IdleField.hpp"
#include "SettingsWindow/LocalModelBlock.hpp"
#include "SettingsWindow/ModelBlockTitle.hpp"
#include "SettingsWindow/ModelDeviceField.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

// Null means the status map has no entry for the model, which LocalModelBlock::phase reads as not
// installed.
const LocalLlmStatus* localStatusOf(const ModelsState& models, const std::string& model) {
    const auto found = models.localStatus().find(model);
    return found == models.localStatus().end() ? nullptr : &found->second;
}

bool downloadRuns(const ModelsState& models) {
    return std::any_of(models.localStatus().begin(), models.localStatus().end(),
                       [](const auto& entry) { return entry.second.downloading; });
}

}  // namespace

LocalModelsCard::LocalModelsCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings,
                                 const ServiceLinks& links, SettingsDraft& draft, QWidget* parent)
    : SettingsCard(parent), ui_(ui), models_(models), settings_(settings), links_(links), draft_(draft) {
    setObjectName("local:card");
    models_.localStatus.onChange(this, &LocalModelsCard::refresh);
    ui_.texts.onChange(this, &LocalModelsCard::rebuild);
    // The device field serves the model in use, which the draft may change.
    connect(&draft_, &SettingsDraft::valuesChanged, this, [this, shown = deviceModel()]() mutable {
        // The slot is not told which value changed, so the closure keeps the last model id and
        // compares. Without this, an edit of the idle time would also replace the body, and with
        // it the field being edited.
        if (deviceModel() == shown) return;
        shown = deviceModel();
        rebuild();
    });
    rebuild();
}

// Takes the id of the catalogue entry that the draft's text leads to, not the text itself.
std::string LocalModelsCard::deviceModel() const {
    return models_.localModels().catalog().model(draft_.text(SettingsKeys::localLlmModel)).id;
}

// A string to compare, not to parse. With nothing downloading, no open confirmation, a first model
// installed without an error and a second without a status it reads "idle||2i", the separator
// \x1f, "-1", the separator again, then "|0|". The -1 stands for no paused download, so a paused
// size of 0 still differs from none. Received bytes are left out on purpose: with them every
// progress step would force a rebuild.
std::string LocalModelsCard::shape() const {
    std::string shape = downloadRuns(models_) ? "busy|" : "idle|";
    shape += confirmDelete_.value_or("") + "|";
    for (const auto& model : models_.localModels().catalog().models) {
        const auto* status = localStatusOf(models_, model.id);
        shape += std::to_string(static_cast<int>(LocalModelBlock::phase(status)));
        if (status)
            shape += std::string(status->installed ? "i" : "") + (status->outdated ? "o" : "") +
                     status->error.value_or("") + "\x1f" + std::to_string(status->paused.value_or(-1)) + "\x1f";
        shape += "|";
    }
    return shape;
}

// Only a download's progress changed: the blocks update it in place, so the spinners keep turning.
void LocalModelsCard::refresh() {
    if (body_ && shape() == shape_) {
        const auto& models = models_.localModels().catalog().models;
        // rebuild() fills blocks_ in catalogue order, so the same index means the same model in
        // both lists.
        for (std::size_t i = 0; i < models.size() && i < blocks_.size(); ++i) {
            const auto* status = localStatusOf(models_, models[i].id);
            if (blocks_[i] && status && status->downloading) blocks_[i]->progress(*status);
        }
        return;
    }
    rebuild();
}

// The confirmation is closed before the removal, so a refresh set off by the removal cannot draw
// the question again. The rebuild at the end takes the question away even if the status does not
// change.
void LocalModelsCard::remove(const std::string& model) {
    confirmDelete_.reset();
    ModelActions::remove(models_, settings_, links_, ModelEngine::translation, model);
    rebuild();
}

void LocalModelsCard::rebuild() {
    if (body_) {
        // A rebuild often starts from a click on a button inside this body, so the body must
        // outlive the running handler. deleteLater() frees it from the event loop, and hide()
        // takes it off the screen until then.
        body_->hide();
        body_->deleteLater();
    }
    shape_ = shape();
    blocks_.clear();
    const auto& t = ui_.t();
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ModelBlockTitle(t("models.translation.title"), t("local.note"), "character.book.closed"));
    column->addWidget(new ModelDeviceField(ui_, models_, draft_, ModelEngine::translation, deviceModel()));
    const bool busy = downloadRuns(models_);
    for (const auto& model : models_.localModels().catalog().models) {
        // The closures below run long after the loop step, so they hold their own copy of the id.
        const std::string id = model.id;
        // Filled by position. Several fields share the type std::function<void()>, so a swapped
        // order in the struct would still compile and bind the wrong action.
        LocalModelBlock::Actions actions{
            [this, id] { ModelActions::download(models_, settings_, ModelEngine::translation, id); },
            [this] { ModelActions::cancel(models_, ModelEngine::translation); },
            [this, id] { ModelActions::removePaused(models_, ModelEngine::translation, id); },
            {confirmDelete_ == id, t("local.deleteConfirm"),
             [this, id] {
                 confirmDelete_ = id;
                 rebuild();
             },
             [this] {
                 confirmDelete_.reset();
                 rebuild();
             },
             [this, id] { remove(id); }},
            busy};
        auto* block = new LocalModelBlock(ui_, models_, draft_, model, localStatusOf(models_, id), std::move(actions));
        blocks_.emplace_back(block);
        column->addWidget(block);
    }
    const auto& catalog = models_.localModels().catalog();
    column->addWidget(idleField(t, draft_, t("local.idle"), t("local.idleHint"), SettingsKeys::localLlmIdleMinutes,
                                catalog.idleOptions));
    column->addWidget(cardText(t("local.limits"), 11, kit::FontWeight::regular, SkinColors::current().subtle));
    add(body_);
}

}  // namespace tolvex
