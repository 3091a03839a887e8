#pragma once

#include <QWidget>

#include <string>
#include <vector>

namespace tolvex {

class AccessBanners;
class AccountState;
class Clock;
class PageHeader;
class DictationWatch;
class InterfaceState;
class LanguageBar;
class ModelsState;
class ResultPane;
class RightPanel;
class ServiceLinks;
class SettingsState;
class SourcePane;
class TranslateDesk;
class TrustWatch;
class WorkspaceRoute;

// Two text cards, side by side from 880 points of width, else one above the other; 14 points apart either way.
class TextCards : public QWidget {
    Q_OBJECT

public:
    static constexpr int sideBySideFrom = 880;
    static constexpr int gap = 14;

    TextCards(QWidget* first, QWidget* second, QWidget* parent = nullptr);

    bool sideBySide() const { return width() >= sideBySideFrom; }

    QSize sizeHint() const override { return {sideBySideFrom, 400}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* first_;
    QWidget* second_;
};

// The main window's translate page: the header with the assistant's badge, the accessibility banners, the language
// bar over the source and result cards, and, while the route shows it, the right panel with the translation styles
// and the quick-translate hint. Its state lives in the window's TranslateDesk, so pages come and go freely.
class TranslatePage : public QWidget {
    Q_OBJECT

public:
    TranslatePage(InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                  WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, TranslateDesk& desk,
                  TrustWatch& trust, DictationWatch* dictation, QWidget* parent = nullptr);

    AccessBanners* banners() const { return banners_; }
    LanguageBar* languageBar() const { return languageBar_; }
    TextCards* cards() const { return cards_; }
    SourcePane* sourcePane() const { return source_; }
    ResultPane* resultPane() const { return result_; }
    // None while the route hides it.
    RightPanel* panel() const { return panel_; }

    PageHeader* header() const { return header_; }

private:
    // The header's cloud chip and the panel's hotkey hint follow the settings.
    void followSettings();
    PageHeader* makeHeader();
    void followPanel();
    void dropPanel();
    RightPanel* makePanel();

    InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    TranslateDesk& desk_;
    // Made first, so the keyboard meets it first.
    bool headerCloud_ = false;
    PageHeader* header_;
    AccessBanners* banners_;
    LanguageBar* languageBar_;
    SourcePane* source_;
    ResultPane* result_;
    TextCards* cards_;
    RightPanel* panel_ = nullptr;
    QWidget* row_ = nullptr;
    std::vector<std::string> panelKeys_;
};

}  // namespace tolvex
