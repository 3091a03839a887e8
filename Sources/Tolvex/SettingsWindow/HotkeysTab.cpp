#include "SettingsWindow/HotkeysTab.hpp"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <map>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "SettingsSection/HotkeyRecorder.hpp"
#include "SettingsWindow/AdaptiveGrid.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/TabBadges.hpp"
#include "SettingsWindow/TabText.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace {

// The text key of the hint under each hotkey's label.
const std::map<std::string_view, std::string_view>& hotkeyHints() {
    static const std::map<std::string_view, std::string_view> hints{
        {"hotkey", "settings.hk.translateDesc"},
        {"grammarHotkey", "settings.hk.grammarDesc"},
        {"inlineCheckHotkey", "settings.hk.inlineCheckDesc"},
        {"inlineCompleteHotkey", "settings.hk.inlineCompleteDesc"},
        {"dictationHotkey", "settings.hk.dictationDesc"},
        {"interpreterHotkey", "settings.hk.interpreterDesc"},
        {"interpreterMuteHotkey", "interp.muteMeHint"},
    };
    return hints;
}

}  // namespace

HotkeysTab::HotkeysTab(const KitContext& ui, const ModelsState& models, const SettingsState& settings,
                       const SharedData& shared, SettingsDraft& draft, HotkeyCenter& center, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), settings_(settings), shared_(shared), draft_(draft) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard();
    auto* grid = new QWidget();
    auto* cells = new AdaptiveGrid(minColumnWidth, gap, grid);
    for (const auto& hotkey : hotkeyLabels) cells->addWidget(cell(hotkey.key, hotkey.label, center));
    card->add(grid);
    card->add(tabText(ui_.t()("hk.howTo"), 12, QFont::Normal, SkinColors::current().subtle));
    column->addWidget(card);
    column->addStretch(1);

    connect(&draft_, &SettingsDraft::valuesChanged, this, &HotkeysTab::follow);
    models_.whisperStatus.onChange(this, &HotkeysTab::follow);
    follow();
}

QWidget* HotkeysTab::cell(std::string_view key, std::string_view label, HotkeyCenter& center) {
    const auto& t = ui_.t();
    auto* holder = new QWidget();
    holder->setObjectName(QString::fromUtf8(key.data(), qsizetype(key.size())));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The label texts also stand inside sentences ("Also used by …"), so a label starts them with a capital.
    auto* field =
        new SettingsField(text::withFirstUppercased(t(label), ui_.localeTag()), t(hotkeyHints().at(key)), nullptr,
                          new HotkeyRecorder(ui_, shared_, settings_, draft_, std::string(key), center));
    // Only dimmed: the user may still record, reset or clear a hotkey that cannot act now.
    auto* dim = new QGraphicsOpacityEffect(field);
    dim->setOpacity(dimmedOpacity);
    field->setGraphicsEffect(dim);
    column->addWidget(field);
    auto* reason = tabText({}, 11, QFont::Normal, SkinColors::current().subtle);
    reason->setObjectName("hotkeys:reason");
    column->addWidget(reason);
    cells_.push_back({std::string(key), dim, reason});
    return holder;
}

void HotkeysTab::follow() {
    for (const Cell& cell : cells_) {
        const auto reason = offReason(ui_, models_, draft_, cell.key);
        cell.dim->setEnabled(reason.has_value());
        cell.reason->setText(reason.value_or(""));
        cell.reason->setVisible(reason.has_value());
    }
}

std::optional<std::string> HotkeysTab::offReason(const KitContext& ui, const ModelsState& models,
                                                 const SettingsDraft& draft, std::string_view key) {
    if (key != "dictationHotkey") return std::nullopt;
    const auto& t = ui.t();
    if (!draft.flag(SettingsKeys::dictationEnabled)) return t("hk.featureOff", {{"section", t("settings.tab.voice")}});
    if (TabBadges::speechModelReady(models, draft, SettingsKeys::dictationAsrProvider)) return std::nullopt;
    // The on-device part of the models tab, where the missing model is downloaded.
    const std::string section = t("settings.tab.provider") + " \u2192 " + std::string(ModelSourceName::local);
    return t("hk.whisperMissing", {{"section", section}});
}

}  // namespace tolvex
