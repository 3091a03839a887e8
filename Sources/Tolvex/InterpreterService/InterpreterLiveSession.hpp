#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "Interpreter/InterpreterTranscript.hpp"
#include "InterpreterService/SessionRecorder.hpp"
#include "Localization/Localizer.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

class InterpreterObserved;
class InterpreterRun;
class KitContext;
class ModelsState;
class RecordsState;
class SettingsState;
class SharedData;

// The live session on its way to the session store: whether and when it is written, the recording of its heard
// speech and voice, and what the session pages do with saved sessions. Main thread unless said; a write asked for
// "soon" waits a second on a worker of the run.
class InterpreterLiveSession {
public:
    InterpreterLiveSession(InterpreterRun& run, InterpreterObserved& shown, const KitContext& kit,
                           SettingsState& settings, const ModelsState& models, RecordsState& records,
                           const SharedData& shared);

    // The length of each recorded part.
    double recordingPartSeconds = SegmentedAudioWriter::defaultSegmentSeconds;

    // Whether sessions are saved now, by the settings or a development switch.
    bool savesNow() const;
    // Whether the live session is saved: fixed when a run starts, else as the settings say now.
    bool saves() const { return sessionSaves_.value_or(savesNow()); }
    const std::optional<bool>& sessionSaves() const { return sessionSaves_; }
    void fixSaves(std::optional<bool> saves) { sessionSaves_ = saves; }
    // Whether a run that saves its session (`saves`) or not records its speech.
    bool recordsSpeech(bool saves) const;
    bool recordsSpeech() const { return recordsSpeech(saves()); }

    // The last session, to offer it again: the live one, else the last one saved.
    std::optional<InterpreterSession> last();
    // The live session becomes `record`, written as it is.
    void take(std::optional<InterpreterSession> record);
    // Writes the live session when it changed; a failed write is tried again by every later flush.
    std::optional<InterpreterSession> flush();
    void flushSoon();
    void cancelSave();
    // One block of heard speech for the recording; a gated block only keeps the time running.
    void record(std::span<const float> samples, bool gated);
    void closeRecorder();
    void bumpVersion();

    // The translation of the whole live session, written first when it changed.
    std::string wholeTranslation();
    std::optional<InterpreterSession> get(const std::string& id);
    void rename(const std::string& id, const std::string& title);
    // Blocking, on a worker.
    InterpreterSession translate(const std::string& id, const std::string& target,
                                 std::function<void(double percent)> onProgress, std::stop_token stop);

    SessionRecorder* recorder() const { return recorder_.get(); }

private:
    void recordingFailed(const std::string& id, const std::exception_ptr& error);
    std::string saveFailure(const std::exception_ptr& failure) const;
    void recordingResumed();
    std::string text(std::string_view key, const TextParams& params = {}) const;

    InterpreterRun& run_;
    InterpreterObserved& shown_;
    const KitContext& kit_;
    SettingsState& settings_;
    const ModelsState& models_;
    RecordsState& records_;
    const SharedData& shared_;
    std::optional<bool> sessionSaves_;
    // The live session whose recording failed, until a save of it succeeds.
    std::optional<std::string> recordingFailedFor_;
    std::optional<std::string> recordingNotice_;        // what the failure told
    std::optional<std::string> noticeBeforeRecording_;  // the notice it stood over
    std::unique_ptr<SessionRecorder> recorder_;
    bool recordUnsaved_ = false;  // the record changed since its last successful write
    std::optional<std::stop_source> saveTask_;
};

}  // namespace tolvex
