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

std::string titleOf(const InterpreterSession& session) {
    return session.title.empty() ? Sessions::autoTitle(session.sentences) : session.title;
}

}  // namespace

void InterpreterService::begin() {
    if (status() == Status::listening || status() == Status::starting || resumeOffer()) return;
    const auto last = lastSession();
    if (!last || last->sentences.empty()) return start();
    const auto summary = Sessions::summarizeSession(*last);
    setResumeOffer(ResumeOffer{last->id, summary.title.empty() ? Sessions::autoTitle(last->sentences) : summary.title,
                               summary.count, summary.updatedAt});
}

std::optional<InterpreterSession> InterpreterService::lastSession() {
    if (record()) {
        auto flushed = flushSession();
        return flushed ? flushed : record();
    }
    if (!sessionSaves_.value_or(savesSessionsNow())) return std::nullopt;
    const auto id = state_.settings().string("interpreterLastSessionId");
    if (!id || id->empty()) return std::nullopt;
    return state_.sessions().get(*id);
}

void InterpreterService::resume(bool continueLast) {
    const auto offer = resumeOffer();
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

void InterpreterService::forgetPending() {
    intake_.clear();
    translation_.forget();
}

void InterpreterService::loadSession(const std::string& id) {
    if (record() && record()->id == id) return;
    closeRecorder();
    flushSession();
    auto session = state_.sessions().get(id);
    if (!session) return newSession();
    auto continued = Sessions::continuation(session->sentences);
    session->sentences = continued.sentences;
    recordUnsaved_ = false;
    setRecord(std::move(session));
    forgetPending();
    InterpreterTranscript transcript{{}, {}, continued.nextId};
    const std::size_t skipped = continued.sentences.size() - std::min(continued.sentences.size(), loadedSentences);
    for (auto sentence = continued.sentences.begin() + static_cast<std::ptrdiff_t>(skipped);
         sentence != continued.sentences.end(); ++sentence)
        transcript.final.push_back(
            {sentence->id, sentence->source, sentence->translation, 0, true, sentence->joins, sentence->lost});
    spokenIds_.clear();
    for (const auto& sentence : transcript.final) spokenIds_.insert(sentence.id);
    setTranscript(std::move(transcript));
    setSentences(Interpreter::allSentences(this->transcript()));
    setDraft("");
}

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
    translation_.forgetHeardEnds();
    lagWatch_.forget();
}

// A record whose last write failed stays unsaved, so that every later flush writes it again until one succeeds.
std::optional<InterpreterSession> InterpreterService::flushSession() {
    InterpreterRun::cancel(saveTask_);
    if (!record()) return std::nullopt;
    auto merged = Sessions::mergeSentences(record()->sentences, storedAll(Interpreter::allSentences(transcript())));
    if (merged.empty()) return record();
    if (merged == record()->sentences && !record()->title.empty() && !recordUnsaved_) return record();
    editRecord([&](InterpreterSession& record) {
        if (!record.titleEdited.value_or(false)) record.title = Sessions::autoTitle(merged);
        record.updatedAt = InterpreterSessionStore::now(clock_);
        record.sourceLang = sourceLang();
        record.targetLang = targetLang();
        record.sentences = std::move(merged);
    });
    recordUnsaved_ = false;
    if (!sessionSaves_.value_or(savesSessionsNow())) {
        saveEnded(LastSave::none);
        return record();
    }
    try {
        state_.sessions().save(*record());
    } catch (const std::exception& error) {
        recordUnsaved_ = true;
        std::cout << "[interpreter] could not save the session: " << error.what() << std::endl;
        saveFailed(text("interp.saveFailed", {{"error", FileFailures::reason(std::current_exception(), state_.t())}}));
        return record();
    }
    saveEnded(LastSave::succeeded);
    if (state_.settings().string("interpreterLastSessionId") != record()->id && !debugNoCapture())
        state_.save({{"interpreterLastSessionId", record()->id}});
    bumpSessionsVersion();
    return record();
}

void InterpreterService::saveSessionSoon() {
    InterpreterRun::cancel(saveTask_);
    saveTask_ = run_.launch([this](std::stop_token stop) {
        if (!clock_.waitUntil(clock_.now() + std::chrono::seconds(1), stop)) return;
        run_.onMain(stop, [&service = *this]() {
            service.flushSession();
            return true;
        });
    });
}

void InterpreterService::closeRecorder() {
    if (!recorder_) return;
    const auto recorder = std::move(recorder_);
    setRecordingSpeech(false);
    recorder->close();
    bumpSessionsVersion();
}

void InterpreterService::recordSpeech(std::span<const float> samples, bool gated) {
    if (!recordsSpeech() || !record()) return closeRecorder();
    if (!recorder_ || recorder_->sessionId() != record()->id) {
        closeRecorder();
        const std::string id = record()->id;
        if (recordingFailedFor_ == id) return;
        try {
            const auto url = state_.sessions().newRecordingURL(id, clock_.date());
            auto onFailed = [this, life = run_.life(), id](const std::exception_ptr& error) {
                if (!life.expired()) recordingFailed(id, error);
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

void InterpreterService::recordingFailed(const std::string& id, const std::exception_ptr& error) {
    if (recordingFailedFor_ == id) return;
    recordingFailedFor_ = id;
    if (recorder_ && recorder_->sessionId() == id) closeRecorder();
    if (!running() || !record() || record()->id != id) return;
    // Only the store's last write tells whether the session is still saved.
    const char* key = lastSave() == LastSave::succeeded ? "interp.recordingFailed" : "interp.recordingStopped";
    showNotice(text(key, {{"error", FileFailures::reason(error, state_.t())}}));
}

void InterpreterService::bumpSessionsVersion() { state_.setSessionsVersion(state_.sessionsVersion() + 1); }

std::string InterpreterService::wholeTranslation() {
    const auto flushed = flushSession();
    const auto sentences = flushed ? flushed->sentences : storedAll(this->sentences());
    return Sessions::sessionText(sentences, Sessions::Side::translation);
}

std::optional<InterpreterSession> InterpreterService::session(const std::string& id) {
    if (record() && record()->id == id)
        if (auto flushed = flushSession()) return flushed;
    return state_.sessions().get(id);
}

std::optional<InterpreterService::SessionOnScreen> InterpreterService::sessionOnScreen() const {
    if (!record()) return std::nullopt;
    return SessionOnScreen{record()->id, titleOf(*record())};
}

void InterpreterService::renameSession(const std::string& id, const std::string& title) {
    flushSession();
    const auto renamed = state_.sessions().rename(id, title);
    if (renamed && record() && record()->id == id)
        editRecord([&](InterpreterSession& record) {
            record.title = renamed->title;
            record.titleEdited = renamed->titleEdited;
        });
    bumpSessionsVersion();
}

void InterpreterService::deleteSession(const std::string& id) {
    if (recorder_ && recorder_->sessionId() == id) closeRecorder();
    state_.sessions().remove(id);
    if (record() && record()->id == id) {
        InterpreterRun::cancel(saveTask_);
        recordUnsaved_ = false;
        setRecord(std::nullopt);
        setResumeOffer(std::nullopt);
        forgetPending();
        speech_->stop();
        setTranscript(Interpreter::emptyTranscript());
        spokenIds_.clear();
        setSentences({});
        setDraft("");
        if (running()) setRecord(state_.sessions().create(sourceLang(), targetLang()));
    }
    if (state_.settings().string("interpreterLastSessionId") == id) state_.save({{"interpreterLastSessionId", ""}});
    bumpSessionsVersion();
}

InterpreterSession InterpreterService::translateSession(const std::string& id, const std::string& target,
                                                        std::function<void(double percent)> onProgress,
                                                        std::stop_token stop) {
    const auto asked = run_.onMain(stop, [id, &service = *this]() { return service.session(id); });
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
    const auto updated = run_.onMain(stop, [id, target, answer, count = original.sentences.size(), &service = *this]() {
        auto current =
            service.record() && service.record()->id == id ? service.record() : service.state_.sessions().get(id);
        if (!current) throw ModelError::keyed("err.sessionDeleted");
        auto translations = current->translations.value_or(std::map<std::string, SessionTranslation>{});
        translations[target] = {text::trimmed(answer), InterpreterSessionStore::now(service.clock_),
                                static_cast<std::int64_t>(count)};
        current->translations = std::move(translations);
        if (service.record() && service.record()->id == id) service.setRecord(current);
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
