#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "LanguageModels/Prompts.hpp"

namespace tolvex {

class AccessBanners;
class AccountState;
class Clock;
class ASegBase;
class CorrectCard;
class CorrectDesk;
class CorrectionsList;
class DictationWatch;
class InterfaceState;
class ModelsState;
class PageHeader;
class RightPanel;
class ServiceLinks;
class SettingsState;
class TrustWatch;
class WorkspaceRoute;

// The main window's correct page: the header with the detected language and the assistant's badge, the
// accessibility banners, the switch between the marked changes and the result alone over the text card, and, while
// the route shows it, the right panel with the corrections list, the correction style and the inline assistant's
// hint. Its state lives in the window's CorrectDesk, so pages come and go freely.
class CorrectPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentMaxWidth = 760;

    CorrectPage(InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, CorrectDesk& desk,
                TrustWatch& trust, DictationWatch* dictation, QWidget* parent = nullptr);

    PageHeader* header() const { return header_; }
    AccessBanners* banners() const { return banners_; }
    ASegBase* viewSwitch() const { return viewSwitch_; }
    CorrectCard* card() const { return card_; }
    // None while the route hides it.
    RightPanel* panel() const { return panel_; }
    CorrectionsList* corrections() const { return corrections_; }

private:
    struct HeaderFor {
        std::optional<std::string> subtitle;
        bool cloud = false;
        bool operator==(const HeaderFor&) const = default;
    };

    HeaderFor headerFor() const;
    PageHeader* makeHeader();
    void followHeader();
    void followPanel();
    void dropPanel();
    RightPanel* makePanel();

    InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    CorrectDesk& desk_;
    HeaderFor headerShown_;
    PageHeader* header_;
    AccessBanners* banners_;
    ASegBase* viewSwitch_ = nullptr;
    CorrectCard* card_;
    QWidget* row_ = nullptr;
    RightPanel* panel_ = nullptr;
    CorrectionsList* corrections_ = nullptr;
    // What the panel was built for: the style, the hint's template and its key caps.
    std::optional<std::tuple<TranslationStyle, std::string, std::vector<std::string>>> panelFor_;
};

}  // namespace tolvex
