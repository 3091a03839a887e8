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
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

const LocalLlmStatus* localStatusOf(const AppState& state, const std::string& model) {
    const auto found = state.models().localStatus().find(model);
    return found == state.models().localStatus().end() ? nullptr : &found->second;
}

bool downloadRuns(const AppState& state) {
    return std::any_of(state.models().localStatus().begin(), state.models().localStatus().end(),
                       [](const auto& entry) { return entry.second.downloading; });
}

}  // namespace

LocalModelsCard::LocalModelsCard(AppState& state, SettingsDraft& draft, QWidget* parent)
    : SettingsCard(parent), state_(state), draft_(draft) {
    setObjectName("local:card");
    state_.models().localStatus.onChange(this, &LocalModelsCard::refresh);
    state_.ui().texts.onChange(this, &LocalModelsCard::rebuild);
    // The device field serves the model in use, which the draft may change.
    connect(&draft_, &SettingsDraft::valuesChanged, this, [this, shown = deviceModel()]() mutable {
        if (deviceModel() == shown) return;
        shown = deviceModel();
        rebuild();
    });
    rebuild();
}

std::string LocalModelsCard::deviceModel() const {
    return state_.models().localModels().catalog().model(draft_.text(SettingsKeys::localLlmModel)).id;
}

std::string LocalModelsCard::shape() const {
    std::string shape = downloadRuns(state_) ? "busy|" : "idle|";
    shape += confirmDelete_.value_or("") + "|";
    for (const auto& model : state_.models().localModels().catalog().models) {
        const auto* status = localStatusOf(state_, model.id);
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
        const auto& models = state_.models().localModels().catalog().models;
        for (std::size_t i = 0; i < models.size() && i < blocks_.size(); ++i) {
            const auto* status = localStatusOf(state_, models[i].id);
            if (blocks_[i] && status && status->downloading) blocks_[i]->progress(*status);
        }
        return;
    }
    rebuild();
}

void LocalModelsCard::remove(const std::string& model) {
    confirmDelete_.reset();
    ModelActions::remove(state_.models(), state_.settings(), state_.links(), ModelEngine::translation, model);
    rebuild();
}

void LocalModelsCard::rebuild() {
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    shape_ = shape();
    blocks_.clear();
    const auto& t = state_.ui().t();
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ModelBlockTitle(t("models.translation.title"), t("local.note"), "character.book.closed"));
    column->addWidget(
        new ModelDeviceField(state_.ui(), state_.models(), draft_, ModelEngine::translation, deviceModel()));
    const bool busy = downloadRuns(state_);
    for (const auto& model : state_.models().localModels().catalog().models) {
        const std::string id = model.id;
        LocalModelBlock::Actions actions{
            [this, id] { ModelActions::download(state_.models(), state_.settings(), ModelEngine::translation, id); },
            [this] { ModelActions::cancel(state_.models(), ModelEngine::translation); },
            [this, id] { ModelActions::removePaused(state_.models(), ModelEngine::translation, id); },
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
        auto* block = new LocalModelBlock(state_.ui(), state_.models(), draft_, model, localStatusOf(state_, id),
                                          std::move(actions));
        blocks_.emplace_back(block);
        column->addWidget(block);
    }
    const auto& catalog = state_.models().localModels().catalog();
    column->addWidget(idleField(t, draft_, t("local.idle"), t("local.idleHint"), SettingsKeys::localLlmIdleMinutes,
                                catalog.idleOptions));
    column->addWidget(cardText(t("local.limits"), 11, kit::FontWeight::regular, SkinColors::current().subtle));
    add(body_);
}

}  // namespace tolvex
