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
#include "SettingsWindow/ModelCardParts.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

SupertonicCard::SupertonicCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings,
                               const ServiceLinks& links, QWidget* parent)
    : ModelFileCard(ui, models, settings, links, {ModelEngine::voice, "supertonic:card", "tts.downloading", 8},
                    parent) {
    models_.supertonicStatus.onChange(this, &SupertonicCard::refresh);
    rebuild();
}

ModelFileCard::Files SupertonicCard::files() const {
    const auto& status = models_.supertonicStatus();
    return {status.installed, status.downloading, status.received, status.total, status.paused};
}

QWidget* SupertonicCard::installedView() {
    const auto& t = ui_.t();
    const auto summary = [this, &t] {
        auto* view = new QWidget;
        auto* row = kit::bareRow(view, 8);
        row->addWidget(new DSSymbol("checkmark.circle", 13, 1.5, SkinColors::current().success), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            cardText(t("tts.installed", {{"size", formatMB(ui_, models_.supertonicStatus().sizeOnDisk)}}), 13));
        texts->addWidget(cardText(t("tts.desc"), 12, kit::FontWeight::regular, SkinColors::current().muted));
        row->addLayout(texts, 1);
        return view;
    };
    const auto actions = [this, &t] { return deleteControls(t("tts.deleteConfirm")); };
    return ModelCardParts::installed(summary, actions, 12, 8);
}

QWidget* SupertonicCard::missingView() {
    const auto& t = ui_.t();
    const auto& status = models_.supertonicStatus();
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(cardText(t("tts.title"), 13, kit::FontWeight::semibold));
    auto* needed = new DSLabel({6}, t("tts.modelNeeded", {{"size", formatMB(ui_, status.total)}}), "info.circle");
    needed->setFont(kit::font(12));
    kit::setForeground(needed, SkinColors::current().muted);
    column->addWidget(needed);
    column->addWidget(cardText(t("tts.desc"), 12, kit::FontWeight::regular, SkinColors::current().muted));
    if (status.error) {
        auto* error = cardText(*status.error, 12, kit::FontWeight::regular, SkinColors::current().dangerText);
        error->setObjectName("model:error");
        column->addWidget(error);
    }
    addDownloadControl(column, t(status.error ? "voice.retry" : "tts.download"));
    return view;
}

}  // namespace tolvex
