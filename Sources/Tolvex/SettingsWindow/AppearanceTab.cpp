#include "SettingsWindow/AppearanceTab.hpp"

#include <QVBoxLayout>

#include <cmath>

#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Settings/SettingsNumbers.hpp"
#include "SettingsSection/AppearanceChoices.hpp"
#include "SettingsWindow/AppearancePreview.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/SkinPicker.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

// An opacity row: its setting and its title.
struct AppearanceOpacity {
    SettingsKeys::NumberSetting setting;
    const char* title;
};
constexpr AppearanceOpacity appearanceOpacities[] = {{SettingsKeys::hudOpacity, "settings.hudOpacity"},
                                                     {SettingsKeys::cardOpacity, "settings.cardOpacity"}};

constexpr int languageWidth = 300;

KitLabel* appearanceNote(const std::string& text, DynColor colour) {
    auto* note = new KitLabel(text);
    note->setFont(kit::font(12));
    note->setColour(colour);
    note->setWrapping(true);
    return note;
}

}  // namespace

AppearanceTab::AppearanceTab(InterfaceState& ui, SettingsState& settings, const SharedData& shared,
                             SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), settings_(settings), shared_(shared), draft_(draft) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(choicesCard());
    column->addWidget(opacityCard());
    column->addStretch();
    refresh();
    connect(&draft_, &SettingsDraft::valuesChanged, this, &AppearanceTab::refresh);
}

int AppearanceTab::percent(const SettingsDraft& draft, const SettingsKeys::NumberSetting& setting) {
    return int(std::lround(draft.number(setting) * 100));
}

QWidget* AppearanceTab::choicesCard() {
    const auto& t = ui_.t();
    auto* card = new SettingsCard();
    card->add(new SettingsField(t("settings.uiLanguage"), std::nullopt, nullptr, languageChoice()));

    const auto atOnce = [this](const std::string& key) {
        return [this, key](const std::string& value) {
            AppearanceChoices::saveAtOnce(ui_, settings_, draft_, key, value);
        };
    };
    auto* theme = new DSSegmented<std::string>({[this] { return draft_.text(SettingsKeys::theme); }, atOnce("theme")},
                                               {{"system", t("settings.themeSystem"), "desktopcomputer"},
                                                {"light", t("settings.themeLight"), "sun.max"},
                                                {"dark", t("settings.themeDark"), "moon"}},
                                               DSSize::md, true);
    theme->setAccessibleName(QString::fromStdString(t("settings.theme")));
    card->add(new SettingsField(t("settings.theme"), std::nullopt, nullptr, theme));

    skins_ = new SkinPicker(ui_, {[this] { return Skins::from(draft_.text(SettingsKeys::uiSkin)); },
                                  [this](const Skin& skin) {
                                      AppearanceChoices::saveAtOnce(ui_, settings_, draft_, "uiSkin",
                                                                    std::string(rawValue(skin)));
                                  }});
    skins_->setAccessibleName(QString::fromStdString(t("settings.skin")));
    card->add(new SettingsField(t("settings.skin"), t("settings.skinHint"), nullptr, skins_));
    // No choice of the taskbar entry: the taskbar lists the app's open windows itself, whatever "dockIcon" holds.
    return card;
}

// The language select with the restart note under it, shown while the choice would turn the layout's direction.
QWidget* AppearanceTab::languageChoice() {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* language = new DSSelect<std::string>(
        {[this] { return draft_.text(SettingsKeys::uiLanguage); },
         [this](const std::string& code) { draft_.setText("uiLanguage", code); }},
        AppearanceChoices::languageChoices(ui_, shared_, "settings.systemLanguage", false), DSSize::md);
    language->setMaximumWidth(languageWidth);
    language->setAccessibleName(QString::fromStdString(ui_.t()("settings.uiLanguage")));
    column->addWidget(language);
    restart_ = appearanceNote(ui_.t()("settings.uiLanguageRestart"), SkinColors::current().muted);
    restart_->setObjectName("appearance:restart");
    column->addWidget(restart_);
    return box;
}

QWidget* AppearanceTab::opacityCard() {
    auto* card = new SettingsCard();
    for (const auto& row : appearanceOpacities) {
        const std::string key(row.setting.key);
        auto* slider = new DSSlider({[this, setting = row.setting] { return draft_.number(setting); },
                                     [this, key](const double& value) { draft_.setDouble(key, value); }},
                                    {AppearanceChoices::opacities().front(), AppearanceChoices::opacities().back()},
                                    AppearanceChoices::opacityStep, 4, 16);
        slider->setObjectName(QString::fromStdString("opacity:" + key));
        slider->setAccessibleName(QString::fromStdString(ui_.t()(row.title)));
        auto* field = new SettingsField(ui_.t()(row.title), std::nullopt, nullptr, slider);
        opacityLabels_.push_back({field->findChild<KitLabel*>("field:label"), row.setting, row.title});
        card->add(field);
    }
    card->add(appearanceNote(ui_.t()("settings.opacityHint"), SkinColors::current().subtle));
    preview_ = new AppearancePreview(ui_, draft_);
    card->add(preview_);
    return card;
}

void AppearanceTab::refresh() {
    for (const auto& row : opacityLabels_)
        row.label->setText(ui_.t()(row.title) + ": " + std::to_string(percent(draft_, row.setting)) + "%");
    restart_->setVisible(AppearanceChoices::needsRestart(draft_));
    skins_->refresh();
}

}  // namespace tolvex
