#include "Pages/DictationPanel.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "PageKit/RightPanel.hpp"
#include "Pages/DictationPage.hpp"
#include "Recognition/DictationTerms.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

std::string mainLanguage(const SettingsState& settings) {
    return settings.store().text(SettingsKeys::dictationLanguage);
}

// The languages spoken besides the main one, as the dictation listens for them.
std::vector<std::string> extraLanguages(const SettingsState& settings) {
    auto extras = settings.store().list(SettingsKeys::dictationExtraLanguages);
    std::erase(extras, mainLanguage(settings));
    return extras;
}

// The ghost chip that leads to the words' settings: its label in the accent colour.
class WordsLinkChip : public AChip {
public:
    WordsLinkChip(const std::string& title, QWidget* parent)
        : AChip({{}, title}, AButtonStyle::Size::s, false, true, parent) {}

protected:
    DynColor labelTint() const override { return A::accent; }
};

AToggleSwitch* settingSwitch(SettingsState& settings, const SettingsKeys::Switch& setting, const std::string& name,
                             QWidget* parent) {
    auto* toggle = new AToggleSwitch({[&settings, setting] { return settings.store().flag(setting); },
                                      [&settings, setting](bool on) {
                                          settings.save({{std::string(setting.key), on}});
                                      }},
                                     parent);
    uiAnchor(toggle, "switch:" + std::string(setting.key));
    toggle->setAccessibleName(QString::fromStdString(name));
    return toggle;
}

}  // namespace

std::string DictationPanel::languagesLabel(const KitContext& kit, const SettingsState& settings) {
    const std::string main = mainLanguage(settings);
    if (main == "auto") return kit.t()("ws.anyLanguage");
    const std::size_t extra = extraLanguages(settings).size();
    if (extra > 0) {
        const auto count = std::int64_t(extra + 1);
        return kit.t().plural("ws.languagesN", count, {{"n", std::to_string(count)}});
    }
    return LanguageNames::inInterface(main, kit);
}

void DictationPanel::chooseLanguage(SettingsState& settings, const std::string& code) {
    // As stored: the main language of before stays among them when it was there.
    std::vector<std::string> extra = settings.store().list(SettingsKeys::dictationExtraLanguages);
    std::erase(extra, code);
    settings.save({{"dictationLanguage", code}, {"dictationExtraLanguages", extra}});
}

DictationPanel::DictationPanel(const KitContext& kit, SettingsState& settings, WorkspaceRoute& workspace, QWidget* page)
    : QObject(page), kit_(kit), settings_(settings), workspace_(workspace), page_(page), slot_(new QVBoxLayout) {
    slot_->setContentsMargins(0, 0, 0, 0);
}

QWidget* DictationPanel::build() {
    const Localizer& t = kit_.t();
    std::vector<QWidget*> content;
    content.push_back(makePanelCaption(t("ws.howRecognise")));
    auto* languages = new ADropdown<std::string>(
        {[this] { return mainLanguage(settings_); },
         [this](const std::string& chosen) { chooseLanguage(settings_, chosen); }},
        languageOptions(kit_, t("ws.anyLanguage"), {}), languagesLabel(kit_, settings_), t("ws.dictationLanguages"));
    uiAnchor(languages, "ws.dictationLanguages");
    content.push_back(new PanelRow(t("ws.languagesShort"), languages));
    // Named as in the settings section, where the same switches stand.
    content.push_back(new PanelRow(
        t("s.di.fillers"), settingSwitch(settings_, SettingsKeys::dictationCleanup, t("s.di.fillers"), nullptr)));
    content.push_back(new PanelRow(
        t("s.di.live"), settingSwitch(settings_, SettingsKeys::dictationLivePreview, t("s.di.live"), nullptr)));

    content.push_back(makePanelCaption(t("ws.myWords")));
    auto* words = new QWidget;
    auto* flow = new FlowLayout(6, 6, words);
    flow->setContentsMargins(10, 0, 10, 0);
    const std::vector<std::string> terms = DictationTerms::list(settings_.store().text(SettingsKeys::dictationTerms));
    for (std::size_t i = 0; i < std::min<std::size_t>(terms.size(), 4); ++i)
        flow->addWidget(new AChip({{}, terms[i]}, AButtonStyle::Size::s, false, false, words));
    const std::string more =
        terms.size() < 5 ? t("ws.addWords") : t("ws.moreN", {{"n", std::to_string(terms.size() - 4)}});
    auto* add = uiAnchor(new WordsLinkChip(more + " \u203A", words), "ws.addWords");
    connect(add, &QAbstractButton::clicked, this,
            [this] { workspace_.openSettings(SettingsSection::dictation, std::string("words")); });
    flow->addWidget(add);
    content.push_back(words);

    content.push_back(makePanelCaption(t("ws.key")));
    auto* keyRow = new QWidget;
    auto* keys = new QHBoxLayout(keyRow);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->addWidget(new AKeys(DictationPage::hotkey(kit_, settings_), false, 12, keyRow));
    keys->addStretch(1);
    auto* change = uiAnchor(new DSLink({A::accent}, t("ws.changeKey") + " \u203A", {}, keyRow), "ws.changeKey");
    change->setFont(kit::font(12));
    connect(change, &QAbstractButton::clicked, this,
            [this] { workspace_.openSettings(SettingsSection::hotkeys, std::nullopt); });
    keys->addWidget(change);
    content.push_back(new PanelRow("", keyRow));
    return new RightPanel(workspace_, t("ws.dictationSettings"), SettingsSection::dictation, nullptr, content, page_);
}

void DictationPanel::refresh(bool anew) {
    const bool wanted = workspace_.panelShown(WorkspacePage::dictation);
    if (panel_ && (!wanted || anew)) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    if (wanted && !panel_) {
        panel_ = build();
        slot_->addWidget(panel_);
        panel_->show();
    }
}

}  // namespace tolvex
