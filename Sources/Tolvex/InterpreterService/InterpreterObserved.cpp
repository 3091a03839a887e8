#include "InterpreterService/InterpreterObserved.hpp"

#include <utility>

#include "Interpreter/InterpreterTurns.hpp"

namespace tolvex {

namespace {

using Observed = InterpreterObserved;

}  // namespace

InterpreterObserved::InterpreterObserved(Clock& clock) : clock_(clock), transcript_(Interpreter::emptyTranscript()) {}

template <class T>
void InterpreterObserved::assign(T& member, T value, void (InterpreterObserved::*changed)()) {
    const bool same = member == value;
    member = std::move(value);
    if (!same) Q_EMIT(this->*changed)();
}

void InterpreterObserved::setStatus(Status status) {
    if (status == Status::idle) listeningSince_.reset();
    if (status == Status::listening && !listeningSince_) listeningSince_ = clock_.date();
    assign(status_, status, &Observed::statusChanged);
}
void InterpreterObserved::setSourceValue(std::string source) {
    assign(source_, std::move(source), &Observed::sourceChanged);
}
void InterpreterObserved::setSourceLang(std::string lang) {
    assign(sourceLang_, std::move(lang), &Observed::sourceLangChanged);
}
void InterpreterObserved::setTargetLang(std::string lang) {
    assign(targetLang_, std::move(lang), &Observed::targetLangChanged);
}
void InterpreterObserved::setDetectedLang(std::optional<std::string> lang) {
    assign(detectedLang_, std::move(lang), &Observed::detectedLangChanged);
}
void InterpreterObserved::setSentences(std::vector<InterpretedSentence> sentences) {
    assign(sentences_, std::move(sentences), &Observed::sentencesChanged);
}
void InterpreterObserved::setDraft(std::string draft) { assign(draft_, std::move(draft), &Observed::draftChanged); }
void InterpreterObserved::setWorking(bool working) { assign(working_, working, &Observed::workingChanged); }
void InterpreterObserved::setMessage(std::optional<std::string> message) {
    assign(message_, std::move(message), &Observed::messageChanged);
}
void InterpreterObserved::setNotice(std::optional<std::string> notice) {
    if (lastSave_ == LastSave::failed)
        noticeAfterSave_ = std::move(notice);
    else
        assign(notice_, std::move(notice), &Observed::noticeChanged);
}
void InterpreterObserved::showNotice(std::optional<std::string> notice) {
    setNotice(std::move(notice));
    setMessage(notice_);
}

void InterpreterObserved::saveFailed(std::string why) {
    if (lastSave_ != LastSave::failed) noticeAfterSave_ = notice_;
    lastSave_ = LastSave::failed;
    assign(notice_, std::optional(std::move(why)), &Observed::noticeChanged);
    setMessage(notice_);
}

// The notice that waited comes back, and takes the banner when the failure was shown there.
void InterpreterObserved::saveEnded(LastSave outcome) {
    if (std::exchange(lastSave_, outcome) != LastSave::failed) return;
    const bool shown = message_ == notice_;
    assign(notice_, std::exchange(noticeAfterSave_, std::nullopt), &Observed::noticeChanged);
    if (shown) setMessage(notice_);
}
void InterpreterObserved::setModelMissing(bool missing) {
    assign(modelMissing_, missing, &Observed::modelMissingChanged);
}
void InterpreterObserved::setSilentOutsound(bool silent) {
    assign(silentOutsound_, silent, &Observed::silentOutsoundChanged);
}
void InterpreterObserved::setResumeOffer(std::optional<ResumeOffer> offer) {
    assign(resumeOffer_, std::move(offer), &Observed::resumeOfferChanged);
}
void InterpreterObserved::setInputMutedValue(bool muted) { assign(inputMuted_, muted, &Observed::inputMutedChanged); }
void InterpreterObserved::advanceSession() {
    ++session_;
    Q_EMIT sessionChanged();
}
void InterpreterObserved::setRunning(bool running) { assign(running_, running, &Observed::runningChanged); }
void InterpreterObserved::setTranscript(InterpreterTranscript transcript) {
    assign(transcript_, std::move(transcript), &Observed::transcriptChanged);
}
void InterpreterObserved::setServer(std::shared_ptr<SpeechRecognizer> server) {
    server_ = std::move(server);
    Q_EMIT serverChanged();
}
void InterpreterObserved::setTap(std::shared_ptr<OutsoundHelper> tap) {
    tap_ = std::move(tap);
    Q_EMIT tapChanged();
}
void InterpreterObserved::setMicRunning(bool running) { assign(micRunning_, running, &Observed::micRunningChanged); }
void InterpreterObserved::setLanguage(std::optional<std::string> language) {
    assign(language_, std::move(language), &Observed::languageChanged);
}
void InterpreterObserved::setAsrBusy(bool busy) { assign(asrBusy_, busy, &Observed::asrBusyChanged); }
void InterpreterObserved::setLlmBusy(bool busy) { assign(llmBusy_, busy, &Observed::llmBusyChanged); }
void InterpreterObserved::setRecord(std::optional<InterpreterSession> record) {
    assign(record_, std::move(record), &Observed::recordChanged);
}
void InterpreterObserved::editRecord(const std::function<void(InterpreterSession& record)>& edit) {
    if (!record_) return;
    edit(*record_);
    Q_EMIT recordChanged();
}
void InterpreterObserved::setRecordingSpeech(bool recording) {
    assign(recordingSpeech_, recording, &Observed::recordingSpeechChanged);
}
void InterpreterObserved::setDebugNoCapture(bool noCapture) {
    assign(debugNoCapture_, noCapture, &Observed::debugNoCaptureChanged);
}
void InterpreterObserved::setDebugProvider(std::optional<std::string> provider) {
    assign(debugProvider_, std::move(provider), &Observed::debugProviderChanged);
}
void InterpreterObserved::setDebugLatency(bool latency) {
    assign(debugLatency_, latency, &Observed::debugLatencyChanged);
}
void InterpreterObserved::setLag(std::optional<double> lag) { assign(lag_, lag, &Observed::lagChanged); }
void InterpreterObserved::setLevels(Levels levels) {
    levels_ = levels;
    Q_EMIT levelsChanged();
}

}  // namespace tolvex
