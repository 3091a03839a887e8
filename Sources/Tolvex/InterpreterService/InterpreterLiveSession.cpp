// The live session on its way to the session store, its recording, and the operations the session pages use on
// saved sessions.

#include "InterpreterService/InterpreterLiveSession.hpp"

#include <iostream>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Errors.hpp"
#include "Files/FolderProblem.hpp"
#include "Interpreter/InterpreterTurns.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Localization/FileFailures.hpp"
#include "Localization/FolderFailures.hpp"
#include "Localization/ModelError.hpp"
#include "Settings/SharedData.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

using LastSave = InterpreterObserved::LastSave;

// Copies a live sentence into the form the store keeps. The id goes along, so the saved sentence
// can still be told apart from its neighbours.
SessionSentence stored(const InterpretedSentence& sentence) {
    return {sentence.id, sentence.source, sentence.translation, sentence.joins, std::nullopt, sentence.lost};
}

std::vector<SessionSentence> storedAll(const std::vector<InterpretedSentence>& sentences) {
    std::vector<SessionSentence> all;
    all.reserve(sentences.size());
    for (const auto& sentence : sentences) all.push_back(stored(sentence));
    return all;
}

}  // namespace

InterpreterLiveSession::InterpreterLiveSession(InterpreterRun& run, InterpreterObserved& shown, const KitContext& kit,
                                               SettingsState& settings, const ModelsState& models,
                                               RecordsState& records, const SharedData& shared)
    : run_(run), shown_(shown), kit_(kit), settings_(settings), models_(models), records_(records), shared_(shared) {}

std::string InterpreterLiveSession::text(std::string_view key, const TextParams& params) const {
    return kit_.t()(key, params);
}

// A self-check run stores nothing in the user's sessions: its sessions stay in memory, unless a folder of their own
// is named for them.
bool InterpreterLiveSession::savesNow() const {
    // A named folder wins over both the user's setting and the self-check run.
    if (DebugEnvironment::value("TOLVEX_SESSIONS_DIR")) return true;
    return settings_.store().flag(SettingsKeys::interpreterSaveSessions) && !DebugEnvironment::value("TOLVEX_SNAPSHOT");
}

bool InterpreterLiveSession::recordsSpeech(bool saves) const {
    // The environment variable can stand in for the recording setting, but not for saving: a
    // session that is not saved gets no recording.
    return saves && (settings_.store().flag(SettingsKeys::interpreterRecordAudio) ||
                     DebugEnvironment::value("TOLVEX_RECORD_AUDIO").has_value());
}

std::optional<InterpreterSession> InterpreterLiveSession::last() {
    // The live session comes first and is flushed, so the caller gets its newest sentences. The id
    // in the settings counts only when no session is live and saving is on.
    if (shown_.record()) {
        auto flushed = flush();
        return flushed ? flushed : shown_.record();
    }
    if (!saves()) return std::nullopt;
    const std::string id = settings_.store().text(SettingsKeys::interpreterLastSessionId);
    if (id.empty()) return std::nullopt;
    return records_.sessions().get(id);
}

void InterpreterLiveSession::take(std::optional<InterpreterSession> record) {
    // The mark belonged to the former record; left set, it would make the first flush write the
    // new one without a change. A delayed save is not cancelled here and would flush whichever
    // record is shown when it fires.
    recordUnsaved_ = false;
    shown_.record.set(std::move(record));
}

void InterpreterLiveSession::cancelSave() { InterpreterRun::cancel(saveTask_); }

// A sessions folder in no shape to hold files is said as the sessions pages say it, not as the write's own error.
std::string InterpreterLiveSession::saveFailure(const std::exception_ptr& failure) const {
    // The folder is checked first, since its state explains the failure better than the write's
    // error does. The error's own reason is used when the folder is in order.
    if (const std::error_code problem = folderProblem(records_.sessions().dir()))
        return FolderFailures::sessionsFolder(problem, kit_.t());
    return text("interp.saveFailed", {{"error", FileFailures::reason(failure, kit_.t())}});
}

// A record whose last write failed stays unsaved, so that every later flush writes it again until one succeeds.
std::optional<InterpreterSession> InterpreterLiveSession::flush() {
    // This flush does the work of any delayed save, so that one is dropped.
    InterpreterRun::cancel(saveTask_);
    if (!shown_.record()) return std::nullopt;
    auto merged =
        Sessions::mergeSentences(shown_.record()->sentences, storedAll(Interpreter::allSentences(shown_.transcript())));
    // With no sentences yet, nothing is written, so an empty session is not saved from here.
    if (merged.empty()) return shown_.record();
    // All three must hold to skip the write: the same sentences, a title already given, and no
    // failed write to make up for. Callers can therefore flush freely before reading.
    if (merged == shown_.record()->sentences && !shown_.record()->title.empty() && !recordUnsaved_)
        return shown_.record();
    shown_.record.edit([&](std::optional<InterpreterSession>& record) {
        // A title the user has edited stays; otherwise it is made again from the sentences at each
        // change.
        if (!record->titleEdited.value_or(false)) record->title = Sessions::autoTitle(merged);
        record->updatedAt = InterpreterSessionStore::now(run_.clock());
        record->sourceLang = shown_.sourceLang();
        record->targetLang = shown_.targetLang();
        record->sentences = std::move(merged);
    });
    // Cleared ahead of the write and set again if that fails. A session kept in memory only has
    // nothing to make up for.
    recordUnsaved_ = false;
    if (!saves()) {
        shown_.saveEnded(LastSave::none);
        return shown_.record();
    }
    try {
        records_.sessions().save(*shown_.record());
    } catch (const std::exception& error) {
        // The record in memory already equals the merged sentences now, so without this mark the
        // next flush would see no change and skip the write.
        recordUnsaved_ = true;
        std::cout << "[interpreter] could not save the session: " << error.what() << std::endl;
        shown_.saveFailed(saveFailure(std::current_exception()));
        return shown_.record();
    }
    shown_.saveEnded(LastSave::succeeded);
    // The disk takes writes again: a recording that stopped starts anew with the next heard block.
    if (recordingFailedFor_ == shown_.record()->id) recordingFailedFor_.reset();
    // The id is compared first, so the settings are written once per session rather than at every
    // flush.
    if (settings_.store().text(SettingsKeys::interpreterLastSessionId) != shown_.record()->id &&
        !shown_.debugNoCapture())
        settings_.save({{"interpreterLastSessionId", shown_.record()->id}});
    bumpVersion();
    return shown_.record();
}

void InterpreterLiveSession::flushSoon() {
    // Each call starts the wait again, so a burst of changes ends in one save, a second after the
    // last of them. Calls that keep coming faster than that keep putting it off.
    InterpreterRun::cancel(saveTask_);
    saveTask_ = run_.launch([this](std::stop_token stop) {
        if (!run_.clock().waitUntil(run_.clock().now() + std::chrono::seconds(1), stop)) return;
        // The wait runs on a worker, but the flush touches the shown state and so has to run on
        // the main thread.
        run_.onMain(stop, [this]() {
            flush();
            return true;
        });
    });
}

void InterpreterLiveSession::closeRecorder() {
    if (!recorder_) return;
    // The member is emptied before the file is closed, so a call that comes back here during the
    // close finds no recorder and returns at once.
    const auto recorder = std::move(recorder_);
    shown_.recordingSpeech.set(false);
    recorder->close();
    bumpVersion();
}

void InterpreterLiveSession::record(std::span<const float> samples, bool gated) {
    // Checked for each block, so turning the setting off in the middle of a run closes the
    // recording at the next block.
    if (!recordsSpeech(saves()) || !shown_.record()) return closeRecorder();
    // A recorder belongs to one session. When the record's id has changed, the old recording is
    // closed before a new one starts.
    if (!recorder_ || recorder_->sessionId() != shown_.record()->id) {
        closeRecorder();
        const std::string id = shown_.record()->id;
        // After a failure this session's blocks are passed over, instead of trying a new file at
        // each one. A successful save in `flush` lifts this.
        if (recordingFailedFor_ == id) return;
        try {
            const auto url = records_.sessions().newRecordingURL(id, run_.clock().date());
            // The callback may come after this object is gone, so it holds a weak mark of the
            // run's life and tests it before touching `this`. The id is copied because the live
            // session may have changed by then.
            auto onFailed = [this, life = run_.life(), id](const std::exception_ptr& error) {
                if (!life.expired()) recordingFailed(id, error);
            };
            recorder_ =
                std::make_unique<SessionRecorder>(id, url, shown_.isMicSource(), onFailed, recordingPartSeconds);
        } catch (const std::exception& error) {
            std::cout << "[interpreter] could not start recording: " << error.what() << std::endl;
            return recordingFailed(id, std::current_exception());
        }
        // Reached only when the recorder was made, so the sign for recording and the end of the
        // failure notice never follow a failed start.
        shown_.recordingSpeech.set(true);
        recordingResumed();
    }
    // A gated block hands over its length but none of its sound.
    if (gated)
        recorder_->skip(samples.size());
    else
        recorder_->append(samples);
}

void InterpreterLiveSession::recordingFailed(const std::string& id, const std::exception_ptr& error) {
    // A session's failure is handled once. The mark is set before the recorder is closed, so a
    // second report for the same session stops here.
    if (recordingFailedFor_ == id) return;
    recordingFailedFor_ = id;
    if (recorder_ && recorder_->sessionId() == id) closeRecorder();
    // The user is told only about the session that is running now; a late failure of an earlier
    // one just leaves its mark.
    if (!shown_.running() || !shown_.record() || shown_.record()->id != id) return;
    // Only the store's last write tells whether the session is still saved.
    const char* key = shown_.lastSave() == LastSave::succeeded ? "interp.recordingFailed" : "interp.recordingStopped";
    // While a failed save holds the notice, the one behind it is kept there (InterpreterObserved).
    if (shown_.lastSave() != LastSave::failed && shown_.notice() != recordingNotice_)
        noticeBeforeRecording_ = shown_.notice();
    // Kept so that `recordingResumed` can recognise its own notice. It is replaced only after the
    // comparison above, which needs the old text to avoid saving a recording notice as the one
    // behind it.
    recordingNotice_ = text(key, {{"error", FileFailures::reason(error, kit_.t())}});
    shown_.showNotice(recordingNotice_);
}

// The notice that the recording stopped gives way to the one it stood over.
void InterpreterLiveSession::recordingResumed() {
    // If another notice has taken its place since, that one stays.
    if (!recordingNotice_ || shown_.notice() != recordingNotice_) return;
    recordingNotice_.reset();
    // When the message on show is the notice itself, the earlier notice is shown in its place.
    // When some other message is on show, only the notice behind it changes.
    if (shown_.message() == shown_.notice())
        shown_.showNotice(std::exchange(noticeBeforeRecording_, std::nullopt));
    else
        shown_.setNotice(std::exchange(noticeBeforeRecording_, std::nullopt));
}

void InterpreterLiveSession::bumpVersion() { records_.sessionsVersion.set(records_.sessionsVersion() + 1); }

std::string InterpreterLiveSession::wholeTranslation() {
    const auto flushed = flush();
    // Without a live record `flush` gives nothing, and the text is made from the sentences on
    // show.
    const auto sentences = flushed ? flushed->sentences : storedAll(shown_.sentences());
    return Sessions::sessionText(sentences, Sessions::Side::translation);
}

std::optional<InterpreterSession> InterpreterLiveSession::get(const std::string& id) {
    // The stored copy of the live session may be behind, so it is flushed and handed out from
    // memory.
    if (shown_.record() && shown_.record()->id == id)
        if (auto flushed = flush()) return flushed;
    return records_.sessions().get(id);
}

void InterpreterLiveSession::rename(const std::string& id, const std::string& title) {
    // Brings the stored copy of the live session up to date first, so the rename works on its
    // newest sentences.
    flush();
    const auto renamed = records_.sessions().rename(id, title);
    // The live record has to take over both the title and its edited mark; otherwise the next
    // flush would write the old or an automatic title over the new one.
    if (renamed && shown_.record() && shown_.record()->id == id)
        shown_.record.edit([&](std::optional<InterpreterSession>& record) {
            record->title = renamed->title;
            record->titleEdited = renamed->titleEdited;
        });
    bumpVersion();
}

// The two steps that touch the records go through `onMain`; the slow model call between them runs
// on the caller's thread, so the session can go on growing meanwhile.
InterpreterSession InterpreterLiveSession::translate(const std::string& id, const std::string& target,
                                                     std::function<void(double percent)> onProgress,
                                                     std::stop_token stop) {
    const auto asked = run_.onMain(stop, [this, id]() { return get(id); });
    if (!asked || !*asked) throw ModelError::keyed("err.sessionNotFound");
    const InterpreterSession& original = **asked;
    if (onProgress) onProgress(0);
    const auto prompt = shared_.presets()["SESSION_TRANSLATION_PROMPT"];
    // A source language of "auto" is passed as none, and a preset that is not a string leaves the
    // system prompt unset.
    TranslationRequest request{
        .text = Sessions::sessionSourceForTranslation(original),
        .targetLang = target,
        .sourceLang = original.sourceLang == "auto" ? std::nullopt : std::optional(original.sourceLang),
        .style = TranslationStyle::strict,
        .systemPrompt = prompt.is_string() ? std::optional(prompt.get<std::string>()) : std::nullopt};
    std::string answer;
    {
        // The scope ends with this block, so only the translation is counted under the interpreter
        // feature.
        ModelFeatures::Scope feature(ModelFeature::interpreter);
        answer = models_.translator().translate(
            std::move(request),
            [&](const ChunkProgress& progress) {
                if (onProgress) onProgress(progress.percentage);
            },
            {}, stop);
    }
    // The count is taken from the copy that was translated. If 40 sentences went in and the
    // session now has 43, 40 is stored, which tells how far the translation reaches.
    const auto updated = run_.onMain(stop, [id, target, answer, count = original.sentences.size(), this]() {
        // The record is read again because it may have been changed or deleted during the
        // translation. Saving the earlier copy would lose the sentences added since.
        auto current = shown_.record() && shown_.record()->id == id ? shown_.record() : records_.sessions().get(id);
        if (!current) throw ModelError::keyed("err.sessionDeleted");
        auto translations = current->translations.value_or(std::map<std::string, SessionTranslation>{});
        // An earlier translation into the same language is replaced; those into other languages
        // stay.
        translations[target] = {text::trimmed(answer), InterpreterSessionStore::now(run_.clock()),
                                static_cast<std::int64_t>(count)};
        current->translations = std::move(translations);
        // The live record is updated as well, or its next flush would save it without this
        // translation.
        if (shown_.record() && shown_.record()->id == id) shown_.record.set(current);
        // A live session kept only in memory stays there.
        if (saves() || records_.sessions().get(id)) records_.sessions().save(*current);
        bumpVersion();
        return *current;
    });
    // No value means the step did not run because of the stop, so the caller gets a cancellation
    // rather than a result that was not stored.
    if (!updated) throw CancellationError();
    return *updated;
}

}  // namespace tolvex
