#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "State/TranslationSession.hpp"
#include "Storage/HistoryStore.hpp"

class QWidget;

namespace tolvex {

class KitContext;
class ModelsState;
class RecordsState;
class SettingsState;
class WorkspaceRoute;

// The translate page's state behind the main view: the texts, languages and style, its translation session, and
// the reactions that time finished jobs, record them in the history and the recent targets, keep the texts in the
// records' draft, load history entries and take dictated text. Widgets read and drive it; tests drive it alone.
// Main thread only.
class TranslateDesk : public QObject {
    Q_OBJECT

public:
    // Restores the draft unless `initialText` is given; the target is `targetOverride`, else "targetLanguage".
    // The source language is the settings' choice: "auto" while it is detected, else the fixed language.
    TranslateDesk(const KitContext& kit, SettingsState& settings, const ModelsState& models, RecordsState& records,
                  WorkspaceRoute& workspace, const std::string& initialText,
                  const std::optional<std::string>& targetOverride,
                  std::shared_ptr<MainQueue> queue = MainQueue::shared(), Clock& clock = Clock::real());

    TranslationSession& session() { return session_; }
    // The clock the page times its jobs and marks by.
    Clock& clock() const { return clock_; }
    const std::string& source() const { return source_; }
    void setSource(std::string source);
    const std::string& sourceLang() const { return sourceLang_; }
    void setSourceLang(std::string code);
    const std::string& targetLang() const { return targetLang_; }
    // A change saves "targetLanguage" and translates again while a result is shown or a job runs, unless it comes
    // from a swap or from a value the page took over.
    void setTargetLang(std::string code);
    TranslationStyle style() const { return style_; }
    // A change saves "activeStyle" and translates again as a target change does.
    void setStyle(TranslationStyle style);
    // The source's language when it is one of the app's; read once per changed source.
    const std::optional<std::string>& detectedSource();
    // The source and target swap, as do the source and result texts; nothing is translated.
    void swapLanguages();
    // Up to two recent targets other than the page's languages; none unless "recentLanguages" is true.
    std::vector<std::string> recentTargets() const;
    std::optional<double> tookSeconds() const { return tookSeconds_; }
    const std::set<std::string>& synced() const { return synced_; }

    // Translates the source with the page's languages and style.
    void translate();
    // Empties the source, stops the job and empties what it showed: result, failure and time taken.
    void clear();
    // Loads a history entry's texts; the route's entry is cleared.
    void open(const std::optional<HistoryEntry>& entry);
    // Puts dictated text at the caret of `focus` when it is the editor showing the source, else at the end.
    void insertDictated(const std::string& text, QWidget* focus);
    void rememberTarget(const std::string& code);

Q_SIGNALS:
    void changed();

private:
    void sessionChanged();
    void settingsChanged();
    void translateAgain();
    void jobEnded();

    const KitContext& kit_;
    SettingsState& settings_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    Clock& clock_;
    std::shared_ptr<MainQueue> queue_;
    TranslationSession session_;
    std::string source_;
    std::string sourceLang_;
    std::string storedSource_;  // the settings' choice the page last took over
    std::string targetLang_;
    TranslationStyle style_;
    std::optional<Clock::Instant> started_;
    std::optional<double> tookSeconds_;
    std::set<std::string> synced_;
    bool wasRunning_ = false;
    bool swapping_ = false;
    std::optional<std::string> detectedFor_;  // the source the detection was made for
    std::optional<std::string> detected_;
};

}  // namespace tolvex
