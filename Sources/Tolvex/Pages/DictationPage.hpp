#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PageKit/ConfirmPrompt.hpp"
#include "Storage/HistoryStore.hpp"

class QTextEdit;
class QVBoxLayout;

namespace tolvex {

class AccessBanners;
class AppState;
class DictationWatch;
class DictationService;
class KitLabel;
class TrustWatch;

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
    static constexpr int recentLimit = 30;

    // `watch` tells the page of the dictation service's changes; none without a service. The banners under the
    // header follow the window's `trust` watch.
    DictationPage(AppState& state, DictationWatch* watch, TrustWatch& trust, QWidget* parent = nullptr);

    // The key caps of "dictationHotkey" (none for a setting that is no text).
    static std::vector<std::string> hotkey(const AppState& state);
    // Whether dictation work goes to the cloud: cloud recognition, or clean-up ("dictationMode" "proofread") by a
    // provider that is not local.
    static bool cloud(const AppState& state);
    // The label of the recognition languages: any language, a count, or the main language's name.
    static std::string languagesLabel(const AppState& state);
    // The main recognition language chosen in the panel: saved with the extra languages, which lose it.
    static void chooseLanguage(AppState& state, const std::string& code);
    // The draft with a dictated text added: a space in between unless the draft ends in one or a line break.
    static std::string appended(const std::string& draft, const std::string& text);
    // The page of the product site that shows dictation; none when the site's address gives no URL.
    static std::optional<std::string> siteLink(const std::string& site);
    // Hands a text to the translate page as a new, unsaved translation into "targetLanguage" (else "ru").
    static void translate(AppState& state, const std::string& text);

    const std::string& draft() const { return draft_; }
    QTextEdit* editor() const { return editor_; }
    const std::optional<std::string>& selectedId() const { return selectedId_; }
    const std::optional<std::string>& copiedId() const { return copiedId_; }
    // The dictations the list shows now, newest first.
    const std::vector<HistoryEntry>& shown() const { return shown_; }
    // Whether the page says that the last deletion left the history file as it was.
    bool showsNotChanged() const;
    AccessBanners* banners() const { return banners_; }

private:
    void dictated();
    void refreshHero();
    void refreshDraftButtons();
    void fitEditor();
    void refreshRecent();
    // Shows or hides the panel as the route says; `anew` builds it again for changed settings.
    void refreshPanel(bool anew = false);
    void rebuildHeader();
    QWidget* hero();
    QWidget* draftCard();
    QWidget* recentHeader();
    QWidget* row(const HistoryEntry& entry, bool focused, bool dim);
    QWidget* panel();
    void copy(const std::string& text);
    void remove(const HistoryEntry& entry);
    void clearHistory();

    AppState& state_;
    std::string draft_;
    std::optional<std::string> selectedId_;
    std::optional<std::string> copiedId_;
    std::vector<HistoryEntry> shown_;
    ConfirmItem<HistoryEntry> confirmDelete_;
    ConfirmFlag confirmClear_;
    QVBoxLayout* column_;
    QWidget* header_ = nullptr;
    AccessBanners* banners_;
    QWidget* notChanged_;
    QWidget* heroButton_ = nullptr;
    KitLabel* heroMissing_ = nullptr;  // what keeps dictation from starting, and where to get it
    QWidget* draftButtons_ = nullptr;
    QTextEdit* editor_ = nullptr;
    KitLabel* placeholder_ = nullptr;
    QWidget* recentHeader_ = nullptr;
    QVBoxLayout* recentHeaderSlot_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* panel_ = nullptr;
    QVBoxLayout* panelSlot_ = nullptr;
};

}  // namespace tolvex
