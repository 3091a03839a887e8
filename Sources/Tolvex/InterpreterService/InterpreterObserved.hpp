#pragma once

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Interpreter/InterpreterTranscript.hpp"
#include "Recognition/SpeechRecognizer.hpp"
#include "SpeechOutput/OutsoundHelper.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

// What the interpreter's views read: every value tells its signal when it changes. An equal value is stored silently,
// a different one is told; `server` and `tap` are told at every assignment, `advanceSession` and `editRecord` always.
// Main thread only; the parts of the service write it, the views only read it.
class InterpreterObserved : public QObject {
    Q_OBJECT

public:
    enum class Status { idle, starting, listening, finishing, error };
    // The offer to continue the last saved session.
    struct ResumeOffer {
        std::string id;
        std::string title;
        std::int64_t count = 0;
        std::string updatedAt;
        bool operator==(const ResumeOffer&) const = default;
    };
    using Levels = std::array<float, 16>;
    // The store's last write of a live session.
    enum class LastSave { none, succeeded, failed };

    explicit InterpreterObserved(Clock& clock);

    Status status() const { return status_; }
    // When the run's listening began: the first listening after idle sets it, idle clears it, and starting,
    // finishing and errors in between keep it, so a view opened at any time reads the same time listened.
    const std::optional<Clock::Date>& listeningSince() const { return listeningSince_; }
    const std::string& source() const { return source_; }
    bool isMicSource() const { return source_.starts_with("mic:"); }
    const std::string& sourceLang() const { return sourceLang_; }
    const std::string& targetLang() const { return targetLang_; }
    const std::optional<std::string>& detectedLang() const { return detectedLang_; }
    const std::vector<InterpretedSentence>& sentences() const { return sentences_; }
    const std::string& draft() const { return draft_; }
    bool working() const { return working_; }
    const std::optional<std::string>& message() const { return message_; }
    // The standing notice; while the live session cannot be written, that failure holds it.
    const std::optional<std::string>& notice() const { return notice_; }
    bool modelMissing() const { return modelMissing_; }
    bool silentOutsound() const { return silentOutsound_; }
    const std::optional<ResumeOffer>& resumeOffer() const { return resumeOffer_; }
    virtual bool inputMuted() const { return inputMuted_; }
    // The run's number: every start and stop takes a new one, and work of an older run drops out.
    std::int64_t session() const { return session_; }
    bool running() const { return running_; }
    const InterpreterTranscript& transcript() const { return transcript_; }
    const std::shared_ptr<SpeechRecognizer>& server() const { return server_; }
    const std::shared_ptr<OutsoundHelper>& tap() const { return tap_; }
    bool micRunning() const { return micRunning_; }
    const std::optional<std::string>& language() const { return language_; }
    bool asrBusy() const { return asrBusy_; }
    bool llmBusy() const { return llmBusy_; }
    const std::optional<InterpreterSession>& record() const { return record_; }
    bool recordingSpeech() const { return recordingSpeech_; }
    bool debugNoCapture() const { return debugNoCapture_; }
    const std::optional<std::string>& debugProvider() const { return debugProvider_; }
    bool debugLatency() const { return debugLatency_; }
    const std::optional<double>& lag() const { return lag_; }
    const Levels& levels() const { return levels_; }
    LastSave lastSave() const { return lastSave_; }

    void setStatus(Status status);
    void setSourceValue(std::string source);
    void setSourceLang(std::string lang);
    void setTargetLang(std::string lang);
    void setDetectedLang(std::optional<std::string> lang);
    void setSentences(std::vector<InterpretedSentence> sentences);
    void setDraft(std::string draft);
    void setWorking(bool working);
    void setMessage(std::optional<std::string> message);
    // While a failed save is told, any other standing notice waits behind it.
    void setNotice(std::optional<std::string> notice);
    // Makes `notice` the standing notice and shows it now.
    void showNotice(std::optional<std::string> notice);
    // Tells why the live session could not be written (`why`), in the standing notice's place until `saveEnded`: a
    // write went through, or nothing is written any more.
    void saveFailed(std::string why);
    void saveEnded(LastSave outcome);
    void setModelMissing(bool missing);
    void setSilentOutsound(bool silent);
    // The resume card clears the offer itself when the user starts a new session.
    void setResumeOffer(std::optional<ResumeOffer> offer);
    void setInputMutedValue(bool muted);
    void advanceSession();
    void setRunning(bool running);
    void setTranscript(InterpreterTranscript transcript);
    void setServer(std::shared_ptr<SpeechRecognizer> server);
    void setTap(std::shared_ptr<OutsoundHelper> tap);
    void setMicRunning(bool running);
    void setLanguage(std::optional<std::string> language);
    void setAsrBusy(bool busy);
    void setLlmBusy(bool busy);
    void setRecord(std::optional<InterpreterSession> record);
    void editRecord(const std::function<void(InterpreterSession& record)>& edit);
    void setRecordingSpeech(bool recording);
    void setDebugNoCapture(bool noCapture);
    void setDebugProvider(std::optional<std::string> provider);
    void setDebugLatency(bool latency);
    void setLag(std::optional<double> lag);
    void setLevels(Levels levels);

Q_SIGNALS:
    void statusChanged();
    void sourceChanged();
    void sourceLangChanged();
    void targetLangChanged();
    void detectedLangChanged();
    void sentencesChanged();
    void draftChanged();
    void workingChanged();
    void messageChanged();
    void noticeChanged();
    void modelMissingChanged();
    void silentOutsoundChanged();
    void resumeOfferChanged();
    void inputMutedChanged();
    void sessionChanged();
    void runningChanged();
    void transcriptChanged();
    void serverChanged();
    void tapChanged();
    void micRunningChanged();
    void languageChanged();
    void asrBusyChanged();
    void llmBusyChanged();
    void recordChanged();
    void recordingSpeechChanged();
    void debugNoCaptureChanged();
    void debugProviderChanged();
    void debugLatencyChanged();
    void lagChanged();
    void levelsChanged();

private:
    template <class T>
    void assign(T& member, T value, void (InterpreterObserved::*changed)());

    Clock& clock_;
    Status status_ = Status::idle;
    std::optional<Clock::Date> listeningSince_;
    std::string source_;
    std::string sourceLang_;
    std::string targetLang_;
    std::optional<std::string> detectedLang_;
    std::vector<InterpretedSentence> sentences_;
    std::string draft_;
    bool working_ = false;
    std::optional<std::string> message_;
    std::optional<std::string> notice_;
    bool modelMissing_ = false;
    bool silentOutsound_ = false;
    std::optional<ResumeOffer> resumeOffer_;
    bool inputMuted_ = false;
    std::int64_t session_ = 0;
    bool running_ = false;
    InterpreterTranscript transcript_;
    std::shared_ptr<SpeechRecognizer> server_;
    std::shared_ptr<OutsoundHelper> tap_;
    bool micRunning_ = false;
    std::optional<std::string> language_;
    bool asrBusy_ = false;
    bool llmBusy_ = false;
    std::optional<InterpreterSession> record_;
    bool recordingSpeech_ = false;
    bool debugNoCapture_ = false;
    std::optional<std::string> debugProvider_;
    bool debugLatency_ = false;
    std::optional<double> lag_;
    Levels levels_{};
    LastSave lastSave_ = LastSave::none;
    std::optional<std::string> noticeAfterSave_;  // the standing notice that waits while a failed save is told
};

}  // namespace tolvex
