#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QTextEdit;
class QVBoxLayout;

namespace tolvex {

class AccessBanners;
class AccountState;
class DictationPanel;
class DictationRecent;
class DictationWatch;
class DictationService;
class InterfaceState;
class KitContext;
class KitLabel;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SettingsState;
class TrustWatch;
class WorkspaceRoute;

// The main window's page for dictating into the app itself: the big button dictates into the draft, which the user
// edits, copies, hands to the translate page or clears; under it the recent dictations, at its right edge the quick
// dictation settings. A dictated text lands in the draft only while this page shows and no settings section is
// open. Everything but the dictated texts (kept in the history) lives as long as the page.
class DictationPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 760;
    static constexpr int editorMinimum = 22;
    static constexpr int editorMaximum = 140;

    // `watch` tells the page of the dictation service's changes; none without a service. The banners under the
    // header follow the window's `trust` watch.
    DictationPage(InterfaceState& ui, SettingsState& settings, ModelsState& models, RecordsState& records,
                  WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, DictationWatch* watch,
                  TrustWatch& trust, QWidget* parent = nullptr);

    // The key caps of "dictationHotkey" (none for a setting that is no text).
    static std::vector<std::string> hotkey(const KitContext& kit, const SettingsState& settings);
    // Whether dictation work goes to the cloud: cloud recognition, or clean-up ("dictationMode" "proofread") by a
    // provider that is not local.
    static bool cloud(const SettingsState& settings, const ModelsState& models);
    // The draft with a dictated text added: a space in between unless the draft ends in one or a line break.
    static std::string appended(const std::string& draft, const std::string& text);
    // The page of the product site that shows dictation; none when the site's address gives no URL.
    static std::optional<std::string> siteLink(const std::string& site);
    // Hands a text to the translate page as a new, unsaved translation into "targetLanguage" (else "ru").
    static void translate(const SettingsState& settings, const RecordsState& records, WorkspaceRoute& workspace,
                          const std::string& text);

    const std::string& draft() const { return draft_; }
    QTextEdit* editor() const { return editor_; }
    DictationRecent* recent() const { return recent_; }
    // Whether the page says that the last deletion left the history file as it was.
    bool showsNotChanged() const;
    AccessBanners* banners() const { return banners_; }

private:
    void dictated();
    void refreshHero();
    void refreshDraftButtons();
    void fitEditor();
    void rebuildHeader();
    QWidget* hero();
    QWidget* draftCard();
    void copy(const std::string& text);

    InterfaceState& ui_;
    SettingsState& settings_;
    const ModelsState& models_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    std::string draft_;
    QVBoxLayout* column_;
    QWidget* header_ = nullptr;
    AccessBanners* banners_;
    QWidget* notChanged_;
    QWidget* heroButton_ = nullptr;
    KitLabel* heroMissing_ = nullptr;  // what keeps dictation from starting, and where to get it
    QWidget* draftButtons_ = nullptr;
    QTextEdit* editor_ = nullptr;
    KitLabel* placeholder_ = nullptr;
    DictationRecent* recent_ = nullptr;
    DictationPanel* panel_ = nullptr;
};

}  // namespace tolvex
