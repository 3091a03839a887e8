// The live session of the interpreter: the offer to continue the last one, loading and starting sessions, writing
// the live one to the session store, and the operations the session pages use on saved sessions.

#include <algorithm>
#include <iostream>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Interpreter/InterpreterTurns.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Localization/FileFailures.hpp"
#include "Localization/ModelError.hpp"
#include "State/AppState.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Translator.hpp"

namespace tolvex {

namespace {

using Service = InterpreterService;

// The newest sentences of a loaded session that go into the transcript; the record itself keeps
// them all.
constexpr std::size_t loadedSentences = 300;

SessionSentence stored(const InterpretedSentence& sentence) {
    return {sentence.id, sentence.source, sentence.translation, sentence.joins, std::nullopt, sentence.lost};
}

std::vector<SessionSentence> storedAll(const std::vector<InterpretedSentence>& sentences) {
    std::vector<SessionSentence> all;
    all.reserve(sentences.size());
    for (const auto& sentence : sentences) all.push_back(stored(sentence));
    return all;
}

// A missing title is worked out for the caller only; the record is not changed by it.
std::string titleOf(const InterpreterSession& session) {
    return session.title.empty() ? Sessions::autoTitle(session.sentences) : session.title;
}

}  // namespace

// Does nothing while a run listens or starts, or while an offer is already open. A last session
// with sentences only raises the offer, and the run then starts in resume(); without one it starts
// here at once.
void InterpreterService::begin() {
    if (status_ == Status::listening || status_ == Status::starting || resumeOffer_) return;
    const auto last = lastSession();
    if (!last || last->sentences.empty()) return start();
    const auto summary = Sessions::summarizeSession(*last);
    setResumeOffer(ResumeOffer{last->id, summary.title.empty() ? Sessions::autoTitle(last->sentences) : summary.title,
                               summary.count, summary.updatedAt});
}

// The live record comes before the stored one and is flushed first, so that the offer counts the
// sentences heard since the last save.
std::optional<InterpreterSession> InterpreterService::lastSession() {
    if (record_) {
        auto flushed = flushSession();
        return flushed ? flushed : record_;
    }
    // A value held in sessionSaves_ wins over what savesSessionsNow() answers at this moment.
    if (!sessionSaves_.value_or(savesSessionsNow())) return std::nullopt;
    const auto id = state_.settings().string("interpreterLastSessionId");
    if (!id || id->empty()) return std::nullopt;
    return state_.sessions().get(*id);
}

// The offer is copied before it is cleared, since clearing empties the member that holds its id.
// Without an open offer a new session begins, whatever continueLast says.
void InterpreterService::resume(bool continueLast) {
    const auto offer = resumeOffer_;
    setResumeOffer(std::nullopt);
    if (continueLast && offer)
        loadSession(offer->id);
    else
        newSession();
    start();
}

void InterpreterService::continueSession(const std::string& id) {
    setResumeOffer(std::nullopt);
    loadSession(id);
    start();
}

// The generation goes up together with the emptied queues, so a value of it noted before this call
// no longer matches. The segmenter is replaced, not just emptied: a phrase it had half collected
// goes too, and the new one takes the current options.
void InterpreterService::forgetPending() {
    ++transcriptGeneration_;
    asrQueue_.clear();
    debugPhraseTimes_.clear();
    phraseEnds_.clear();
    speechQueue_.clear();
    localPending_.clear();
    lost_.forget();
    segmenter_ = SpeechSegmenter(segmenterOptions());
}

// A session that is already live is left as it is, with its waiting audio. For another one the
// order matters: flushSession() merges transcript_ into record_, so it must run while both still
// belong to the session being left. After setRecord() it would mix the old sentences into the
// loaded record.
void InterpreterService::loadSession(const std::string& id) {
    if (record_ && record_->id == id) return;
    closeRecorder();
    flushSession();
    auto session = state_.sessions().get(id);
    if (!session) return newSession();
    auto continued = Sessions::continuation(session->sentences);
    session->sentences = continued.sentences;
    // The flag speaks of the record that has just left; kept set, it would make the next flush
    // write the loaded one even when nothing in it changed.
    recordUnsaved_ = false;
    setRecord(std::move(session));
    forgetPending();
    // Record and transcript are filled from the same continued list, and new sentences are
    // numbered from its nextId.
    InterpreterTranscript transcript{{}, {}, continued.nextId};
    // With 450 sentences, 450 - min(450, 300) = 150 are skipped and the last 300 shown; with 120
    // the result is 0. The min keeps the unsigned subtraction from wrapping.
    const std::size_t skipped = continued.sentences.size() - std::min(continued.sentences.size(), loadedSentences);
    for (auto sentence = continued.sentences.begin() + static_cast<std::ptrdiff_t>(skipped);
         sentence != continued.sentences.end(); ++sentence)
        transcript.final.push_back(
            {sentence->id, sentence->source, sentence->translation, 0, true, sentence->joins, sentence->lost});
    // Sentences taken over from the store count as spoken already.
    spokenIds_.clear();
    for (const auto& sentence : transcript.final) spokenIds_.insert(sentence.id);
    setTranscript(std::move(transcript));
    setSentences(Interpreter::allSentences(transcript_));
    setDraft("");
}

// Recorder and transcript are closed and written before anything is cleared, as in loadSession().
// No record is made here: record_ stays empty, and with it flushSession() has nothing to write.
void InterpreterService::newSession() {
    closeRecorder();
    flushSession();
    recordUnsaved_ = false;
    setRecord(std::nullopt);
    forgetPending();
    setTranscript(Interpreter::emptyTranscript());
    spokenIds_.clear();
    setSentences({});
    setDraft("");
    sentenceHeardAt_.clear();
    speechQueueEnd_.reset();
    lastHeardEnd_.reset();
    setLag(std::nullopt);
    cancel(lagWatch_);
}

// A record whose last write failed stays unsaved, so that every later flush writes it again until one succeeds.
std::optional<InterpreterSession> InterpreterService::flushSession() {
    // The delayed save is dropped because this call does its work now.
    cancel(saveTask_);
    if (!record_) return std::nullopt;
    // The transcript may hold only the tail of a long loaded session, so its sentences are merged
    // into those of the record; putting them in their place would lose the older ones.
    auto merged = Sessions::mergeSentences(record_->sentences, storedAll(Interpreter::allSentences(transcript_)));
    if (merged.empty()) return record_;
    // An unchanged record is not written again, unless it still lacks a title or its last write
    // failed.
    if (merged == record_->sentences && !record_->title.empty() && !recordUnsaved_) return record_;
    // A title the user edited stays; any other follows the sentences. The merged list is moved in
    // last because autoTitle() still reads it before.
    editRecord([&](InterpreterSession& record) {
        if (!record.titleEdited.value_or(false)) record.title = Sessions::autoTitle(merged);
        record.updatedAt = InterpreterSessionStore::now(clock_);
        record.sourceLang = sourceLang_;
        record.targetLang = targetLang_;
        record.sentences = std::move(merged);
    });
    recordUnsaved_ = false;
    // Without saving, the record is still brought up to date in memory, and the outcome is told as
    // none, neither success nor failure.
    if (!sessionSaves_.value_or(savesSessionsNow())) {
        saveEnded(LastSave::none);
        return record_;
    }
    try {
        state_.sessions().save(*record_);
    } catch (const std::exception& error) {
        recordUnsaved_ = true;
        std::cout << "[interpreter] could not save the session: " << error.what() << std::endl;
        saveFailed(std::current_exception());
        return record_;
    }
    saveEnded(LastSave::succeeded);
    // The settings are written only when the id differs, not at each flush, and not at all in a
    // debug run without capture.
    if (state_.settings().string("interpreterLastSessionId") != record_->id && !debugNoCapture_)
        state_.save({{"interpreterLastSessionId", record_->id}});
    bumpSessionsVersion();
    return record_;
}

// Each call cancels the one before and waits a full second anew, so a burst ends in one write:
// calls at 0, 0.4 and 0.8 s flush once, at 1.8 s.
void InterpreterService::saveSessionSoon() {
    cancel(saveTask_);
    saveTask_ = launch([this](std::stop_token stop) {
        if (!clock_.waitUntil(clock_.now() + std::chrono::seconds(1), stop)) return;
        onMain(weakLife_, stop, [](Service& service) {
            service.flushSession();
            return true;
        });
    });
}

void InterpreterService::closeRecorder() {
    if (!recorder_) return;
    // Taken out of the member first, so a failure reported while it closes finds no recorder and
    // does not close it a second time.
    const auto recorder = std::move(recorder_);
    setRecordingSpeech(false);
    recorder->close();
    bumpSessionsVersion();
}

// The recorder is opened by the first block that needs it and is tied to one session: when the
// live session changes, the old one is closed and another opened. Gated blocks are passed on as a
// number of samples only.
void InterpreterService::recordSpeech(std::span<const float> samples, bool gated) {
    if (!recordsSpeech() || !record_) return closeRecorder();
    if (!recorder_ || recorder_->sessionId() != record_->id) {
        closeRecorder();
        const std::string id = record_->id;
        // A session whose recording failed is not tried again; otherwise each following block of
        // audio would try to open a file anew.
        if (recordingFailedFor_ == id) return;
        try {
            const auto url = state_.sessions().newRecordingURL(id, clock_.date());
            // The callback holds the id and a weak handle, so a failure told after the service is
            // gone does nothing, and one told after a change of session still names its own.
            auto onFailed = [life = weakLife_, id](const std::exception_ptr& error) {
                if (const auto service = life.lock()) service->recordingFailed(id, error);
            };
            recorder_ = std::make_unique<SessionRecorder>(id, url, isMicSource(), onFailed, recordingPartSeconds);
        } catch (const std::exception& error) {
            std::cout << "[interpreter] could not start recording: " << error.what() << std::endl;
            return recordingFailed(id, std::current_exception());
        }
        setRecordingSpeech(true);
    }
    if (gated)
        recorder_->skip(samples.size());
    else
        recorder_->append(samples);
}

// Only the first failure of a session counts. Its id is noted before the recorder closes, so a
// report that comes during closing ends at the first check. The user is told only if that session
// is live in a running interpretation.
void InterpreterService::recordingFailed(const std::string& id, const std::exception_ptr& error) {
    if (recordingFailedFor_ == id) return;
    recordingFailedFor_ = id;
    if (recorder_ && recorder_->sessionId() == id) closeRecorder();
    if (!running_ || !record_ || record_->id != id) return;
    // Only the store's last write tells whether the session is still saved.
    const char* key = lastSave_ == LastSave::succeeded ? "interp.recordingFailed" : "interp.recordingStopped";
    setNotice(text(key, {{"error", FileFailures::reason(error, state_.t())}}));
    setMessage(notice_);
}

void InterpreterService::bumpSessionsVersion() { state_.setSessionsVersion(state_.sessionsVersion() + 1); }

// With a live record the text covers the whole session, including sentences too old for the
// transcript; without one, only those on screen.
std::string InterpreterService::wholeTranslation() {
    const auto flushed = flushSession();
    const auto sentences = flushed ? flushed->sentences : storedAll(sentences_);
    return Sessions::sessionText(sentences, Sessions::Side::translation);
}

std::optional<InterpreterSession> InterpreterService::session(const std::string& id) {
    if (record_ && record_->id == id)
        if (auto flushed = flushSession()) return flushed;
    return state_.sessions().get(id);
}

std::optional<InterpreterService::SessionOnScreen> InterpreterService::sessionOnScreen() const {
    if (!record_) return std::nullopt;
    return SessionOnScreen{record_->id, titleOf(*record_)};
}

// The flush puts the latest state of the live session into the store before it is renamed there.
// Title and edited mark are then copied back to the live record, or the next flush would put the
// automatic title over the new one.
void InterpreterService::renameSession(const std::string& id, const std::string& title) {
    flushSession();
    const auto renamed = state_.sessions().rename(id, title);
    if (renamed && record_ && record_->id == id)
        editRecord([&](InterpreterSession& record) {
            record.title = renamed->title;
            record.titleEdited = renamed->titleEdited;
        });
    bumpSessionsVersion();
}

// The recorder is closed before the store removes the session. The delayed save and the live
// record go as well, since a later flush would write the deleted session back.
void InterpreterService::deleteSession(const std::string& id) {
    if (recorder_ && recorder_->sessionId() == id) closeRecorder();
    state_.sessions().remove(id);
    if (record_ && record_->id == id) {
        cancel(saveTask_);
        recordUnsaved_ = false;
        setRecord(std::nullopt);
        setResumeOffer(std::nullopt);
        forgetPending();
        speech_->stop();
        setTranscript(Interpreter::emptyTranscript());
        spokenIds_.clear();
        setSentences({});
        setDraft("");
        // A run that goes on needs a record at once: recordSpeech() records nothing without one.
        if (running_) setRecord(state_.sessions().create(sourceLang_, targetLang_));
    }
    if (state_.settings().string("interpreterLastSessionId") == id) state_.save({{"interpreterLastSessionId", ""}});
    bumpSessionsVersion();
}

// For a worker: the session is read and the result stored in two main-queue jobs, with the slow
// translation between them, so the main thread never waits for the model.
InterpreterSession InterpreterService::translateSession(const std::string& id, const std::string& target,
                                                        std::function<void(double percent)> onProgress,
                                                        std::stop_token stop) {
    const auto asked = onMain(weakLife_, stop, [id](Service& service) { return service.session(id); });
    if (!asked || !*asked) throw ModelError::keyed("err.sessionNotFound");
    const InterpreterSession& original = **asked;
    if (onProgress) onProgress(0);
    const auto prompt = state_.shared().presets()["SESSION_TRANSLATION_PROMPT"];
    TranslationRequest request{
        .text = Sessions::sessionSourceForTranslation(original),
        .targetLang = target,
        .sourceLang = original.sourceLang == "auto" ? std::nullopt : std::optional(original.sourceLang),
        .style = TranslationStyle::strict,
        .systemPrompt = prompt.is_string() ? std::optional(prompt.get<std::string>()) : std::nullopt};
    std::string answer;
    {
        ModelFeatures::Scope feature(ModelFeature::interpreter);
        answer = state_.translator().translate(
            std::move(request),
            [&](const ChunkProgress& progress) {
                if (onProgress) onProgress(progress.percentage);
            },
            {}, stop);
    }
    const auto updated =
        onMain(weakLife_, stop, [id, target, answer, count = original.sentences.size()](Service& service) {
            // The session is fetched again because it may have grown, been renamed or been deleted
            // during the translation; only its translations are changed. The stored count is that
            // of the translated text: if 40 sentences were sent and 45 exist by now, 40 is kept.
            auto current =
                service.record_ && service.record_->id == id ? service.record_ : service.state_.sessions().get(id);
            if (!current) throw ModelError::keyed("err.sessionDeleted");
            auto translations = current->translations.value_or(std::map<std::string, SessionTranslation>{});
            translations[target] = {text::trimmed(answer), InterpreterSessionStore::now(service.clock_),
                                    static_cast<std::int64_t>(count)};
            current->translations = std::move(translations);
            if (service.record_ && service.record_->id == id) service.setRecord(current);
            // A live session kept only in memory stays there.
            if (service.sessionSaves_.value_or(service.savesSessionsNow()) || service.state_.sessions().get(id))
                service.state_.sessions().save(*current);
            service.bumpSessionsVersion();
            return *current;
        });
    if (!updated) throw CancellationError();
    return *updated;
}

}  // namespace tolvex
