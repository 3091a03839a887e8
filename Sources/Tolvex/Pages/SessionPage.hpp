#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Pages/RecordingPlayer.hpp"
#include "Pages/SessionHeader.hpp"
#include "Pages/SessionPageSeams.hpp"
#include "Pages/SessionPanel.hpp"
#include "Storage/Sessions.hpp"

class QVBoxLayout;

namespace tolvex {

class AccountState;
class InterfaceState;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SessionPlayerCard;
class SessionTranscript;
class SettingsState;
class WorkspaceRoute;

// One saved interpreter session in the main window: the header with back, rename and panel buttons, the player card
// that replays the heard audio or the spoken translation, the error strip and the transcript, with the session's
// side panel (facts, languages, whole-session translation, copy, export, delete, continue) beside them. Loads run
// off the main thread and only the newest applies; every change of the sessions counter loads again. Main thread.
class SessionPage : public QWidget {
    Q_OBJECT

public:
    using Translating = SessionPanel::Translating;
    using Seams = SessionPageSeams;

    SessionPage(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                std::string id, Seams seams = {}, QWidget* parent = nullptr);
    ~SessionPage() override;

    // --- View state ---
    const std::string& id() const { return id_; }
    const std::optional<InterpreterSession>& session() const { return session_; }
    // Whether a load has finished.
    bool loaded() const { return loaded_; }
    // Loads started so far, and those that have landed (applied, or dropped for a newer one).
    std::uint64_t loads() const { return loads_; }
    std::uint64_t landed() const { return landed_; }
    const std::vector<SessionRecording>& recordings() const { return recordings_; }
    const std::vector<SessionRecording>& voiceRecordings() const { return voiceRecordings_; }
    int recordingIndex() const { return recordingIndex_; }
    int track() const { return track_; }
    const std::optional<std::string>& viewLang() const { return viewLang_; }
    // viewLang, else the session's target language.
    std::string shownLang() const;
    bool showOriginal() const { return showOriginal_; }
    void setShowOriginal(bool show);
    const std::optional<Translating>& translating() const { return translating_; }
    const std::optional<std::string>& error() const { return error_; }
    RecordingPlayer& player() const { return *player_; }

    // --- What the page's controls do ---
    // Reads the session and its recordings again, leaving out the files the recorder still writes.
    void load();
    // Shows a language: a chip or the add-language menu.
    void showLang(const std::string& lang);
    // Starts a whole-session translation into the language.
    void translate(const std::string& lang);
    // Asks for a file and writes the shown language's text into it.
    void exportShown(bool withOriginal);
    void chooseRecording(int index);
    void chooseTrack(int track);
    void rename(const std::string& title);
    // Stops playback, deletes the session with its recordings and returns to the list.
    void remove();
    void continueInInterpreter();
    void back();

    // --- What the tests look at ---
    QWidget* playerCard() const;
    QWidget* transcriptArea() const;
    SessionPanel* panel() const { return panel_; }
    SessionHeader* header() const { return header_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct Loaded;

    void applyLoad(std::uint64_t number, Loaded loaded);
    void refresh();
    void refreshHeader();
    void refreshCard();
    void refreshError();
    void refreshTranscript();
    void refreshPanel();
    void orderTabs();
    void slidePanel(bool shown);
    void finishTranslation(const std::string& lang, std::optional<InterpreterSession> result,
                           std::optional<std::string> failure);
    // Follows the status of the interpreter service the links hold now.
    void followService();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    const std::string id_;
    Seams seams_;
    std::shared_ptr<RecordingPlayer> player_;

    std::optional<InterpreterSession> session_;
    bool loaded_ = false;
    std::vector<SessionRecording> recordings_;
    std::vector<SessionRecording> voiceRecordings_;
    int recordingIndex_ = 0;
    int track_ = 0;
    std::optional<std::string> viewLang_;
    bool showOriginal_ = true;
    std::optional<Translating> translating_;
    std::optional<std::string> error_;
    bool errorFromExport_ = false;  // a later export that succeeds takes the error away
    std::uint64_t loads_ = 0;
    std::uint64_t landed_ = 0;

    SessionHeader* header_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    SessionPlayerCard* card_ = nullptr;
    QWidget* strip_ = nullptr;
    SessionTranscript* transcript_ = nullptr;
    SessionPanel* panel_ = nullptr;
    QWidget* panelHolder_ = nullptr;
    QPointer<QVariantAnimation> panelSlide_;

    QMetaObject::Connection followed_;
    std::vector<Task<void>> work_;  // loads and translations; each ends with the page
};

}  // namespace tolvex
