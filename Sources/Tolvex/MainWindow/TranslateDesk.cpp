/*
 * Holds the translate page's texts, languages and style and turns each change into its effects.
 * The setters ignore an equal value, store the new one and emit changed; a new target or style is
 * also saved and translated again, unless a mark in synced_ or swapping_ says it was taken over or
 * swapped. The session reports back through sessionChanged, which keeps the draft's result current
 * and calls jobEnded when a job stops. Saving settings can lead back into settingsChanged, so
 * members are updated before anything is saved.
 */
#include "MainWindow/TranslateDesk.hpp"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

#include "Files/Crypto.hpp"
#include "Kit/Base/KitContext.hpp"
#include "MainWindow/DictatedInsertion.hpp"
#include "MainWindow/RecentTargets.hpp"
#include "PageKit/DetectedSource.hpp"
#include "Settings/SettingsStore.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "State/SourceLanguage.hpp"
#include "State/WorkspaceRoute.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

// The initial text wins over the draft, and the target override over the stored target.
// storedSource_ copies sourceLang_, so it has to stay declared after it.
TranslateDesk::TranslateDesk(const KitContext& kit, SettingsState& settings, const ModelsState& models,
                             RecordsState& records, WorkspaceRoute& workspace, const std::string& initialText,
                             const std::optional<std::string>& targetOverride, std::shared_ptr<MainQueue> queue,
                             Clock& clock)
    : kit_(kit),
      settings_(settings),
      records_(records),
      workspace_(workspace),
      clock_(clock),
      queue_(queue),
      session_(models.translator(), queue, clock),
      source_(initialText.empty() ? records.mainDraft.source : initialText),
      sourceLang_(SourceLanguage::of(settings.store())),
      storedSource_(sourceLang_),
      targetLang_(targetOverride ? *targetOverride : settings.targetLanguage()),
      style_(settings.activeStyle()) {
    // A window opened with a text keeps it as the draft at once, or a later window would pair the old source with
    // this text's translation.
    if (initialText.empty())
        session_.setResult(records.mainDraft.result);
    else
        records.mainDraft = {initialText,
                             {},
                             records.mainDraft.grammarSource,
                             records.mainDraft.grammarResult,
                             records.mainDraft.grammarChecked};
    // Connected after the draft's result was put in the session, so restoring it does not pass
    // through sessionChanged.
    connect(&session_, &TranslationSession::changed, this, &TranslateDesk::sessionChanged);
    settings_.version.onChange(this, &TranslateDesk::settingsChanged);
}

// Compares each stored value with the page's own, so a settings change that concerns neither the
// languages nor the style does nothing here.
void TranslateDesk::settingsChanged() {
    // The page follows a new choice in the settings; a language picked on the page stays until the choice changes.
    if (std::string stored = SourceLanguage::of(settings_.store()); stored != storedSource_) {
        storedSource_ = stored;
        setSourceLang(std::move(stored));
    }
    if (const std::string stored = settings_.targetLanguage(); stored != targetLang_) {
        // The mark makes setTargetLang skip the new translation. It is set only when the value
        // differs, because an equal one returns early there and would leave the mark to swallow a
        // later change.
        synced_.insert("target");
        setTargetLang(stored);
    }
    if (const TranslationStyle active = settings_.activeStyle(); active != style_) {
        synced_.insert("style");
        setStyle(active);
    }
}

void TranslateDesk::setTargetLang(std::string code) {
    if (code == targetLang_) return;
    targetLang_ = std::move(code);
    Q_EMIT changed();
    // A value taken over from the settings equals the stored one and is not written back; one
    // picked on the page differs and is saved.
    if (targetLang_ != settings_.targetLanguage()) settings_.save({{"targetLanguage", targetLang_}});
    // Reading the flag also lowers it, so one swap silences one change of target.
    if (std::exchange(swapping_, false)) return;
    if (synced_.erase("target")) return;
    translateAgain();
}

void TranslateDesk::setStyle(TranslationStyle style) {
    if (style == style_) return;
    style_ = style;
    Q_EMIT changed();
    if (style_ != settings_.activeStyle()) settings_.save({{"activeStyle", std::string(rawValue(style_))}});
    if (synced_.erase("style")) return;
    translateAgain();
}

void TranslateDesk::translateAgain() {
    // With neither a result nor a running job there is nothing out of date, so picking a language
    // before the first translation starts no job.
    if (!session_.result().empty() || session_.isRunning()) translate();
}

const std::optional<std::string>& TranslateDesk::detectedSource() {
    // detectedFor_ starts without a value, which differs from every string, so even an empty
    // source is looked at once. A detection that found nothing is kept as well and not repeated
    // until the text changes.
    if (detectedFor_ != source_) {
        detected_ = tolvex::detectedSource(source_, kit_.languages(), defaultLanguageRecognizer());
        detectedFor_ = source_;
    }
    return detected_;
}

// With source "auto" detected as "en" and target "de", the page ends with source "de" and target
// "en", and the two texts trade places. When the source is "auto" and no language is detected,
// nothing changes at all.
void TranslateDesk::swapLanguages() {
    const std::optional<std::string> target = sourceLang_ != "auto" ? std::optional(sourceLang_) : detectedSource();
    if (!target) return;
    setSourceLang(targetLang_);
    // Raised only if setTargetLang will get past its check for an equal code. With "de" on both
    // sides it would return early, and a flag left up would keep the next real pick from
    // translating.
    if (*target != targetLang_) swapping_ = true;
    setTargetLang(*target);
    // The copy is needed because setSource overwrites source_ before the old text can become the
    // result.
    const std::string oldSource = source_;
    setSource(session_.result());
    session_.setResult(oldSource);
}

std::vector<std::string> TranslateDesk::recentTargets() const {
    if (!settings_.store().flag(SettingsKeys::recentLanguages)) return {};
    std::vector<std::string> codes;
    // With stored targets de, fr, es, it, pt, target "de" and source "fr", this gives es and it. A
    // source of "auto" rules out no language code.
    for (const std::string& code : settings_.store().list(SettingsKeys::recentTargets))
        if (code != targetLang_ && code != sourceLang_ && codes.size() < 2) codes.push_back(code);
    return codes;
}

void TranslateDesk::setSource(std::string source) {
    if (source == source_) return;
    source_ = std::move(source);
    records_.mainDraft.source = source_;
    Q_EMIT changed();
}

void TranslateDesk::setSourceLang(std::string code) {
    if (code == sourceLang_) return;
    sourceLang_ = std::move(code);
    Q_EMIT changed();
}

void TranslateDesk::translate() {
    // Also set when a job is already running, so the time taken counts from the latest request.
    started_ = clock_.now();
    session_.translate({source_, targetLang_, sourceLang_, style_, std::nullopt});
}

void TranslateDesk::clear() {
    setSource({});
    session_.cancel();
    session_.setResult({});
    session_.setError(std::nullopt);
    // Comes after the cancel because stopping a running job can reach jobEnded, which would fill
    // in a time again.
    tookSeconds_.reset();
    Q_EMIT changed();
}

void TranslateDesk::sessionChanged() {
    records_.mainDraft.result = session_.result();
    const bool running = session_.isRunning();
    // The session also signals changes that neither start nor stop a job; comparing with
    // wasRunning_ lets jobEnded run once per stop.
    if (running != wasRunning_) {
        wasRunning_ = running;
        if (!running) jobEnded();
    }
    Q_EMIT changed();
}

void TranslateDesk::jobEnded() {
    // Without a start time the job was not begun by translate(), or has already been dealt with.
    if (!started_) return;
    tookSeconds_ = std::chrono::duration<double>(clock_.now() - *started_).count();
    started_.reset();
    // A failed or empty job still gets its time, but enters neither the history nor the recent
    // targets.
    if (session_.error() || session_.result().empty()) return;
    records_.remember(HistoryEntry{.id = crypto::randomUuid(),
                                   .kind = HistoryEntry::Kind::translation,
                                   .date = clock_.date(),
                                   .source = source_,
                                   .result = session_.result(),
                                   .sourceLang = sourceLang_,
                                   .targetLang = targetLang_,
                                   .place = "main"});
    rememberTarget(targetLang_);
}

void TranslateDesk::rememberTarget(const std::string& code) {
    settings_.save(
        {{"recentTargets", RecentTargets::remembered(settings_.store().list(SettingsKeys::recentTargets), code)}});
}

void TranslateDesk::open(const std::optional<HistoryEntry>& entry) {
    if (!entry) return;
    // Copied because `entry` may refer to the route's own value, which the next line clears. The
    // route is cleared for entries of other kinds too, though their texts are not loaded.
    const HistoryEntry loaded = *entry;
    workspace_.setOpenEntry(std::nullopt);
    if (loaded.kind != HistoryEntry::Kind::translation) return;
    setSource(loaded.source);
    session_.setResult(loaded.result);
    tookSeconds_.reset();
    // The entry's target goes through the change handler, as a picked one does: it is saved (or the next settings
    // save would take the old target back) and the mark keeps it from translating.
    if (loaded.targetLang && *loaded.targetLang != targetLang_) {
        synced_.insert("target");
        setTargetLang(*loaded.targetLang);
    }
    Q_EMIT changed();
}

void TranslateDesk::insertDictated(const std::string& text, QWidget* focus) {
    const QString current = QString::fromStdString(source_);
    const DictatedInsertion insertion =
        DictatedInsertion::make(current, DictatedInsertion::selectionOf(focus, current), QString::fromStdString(text));
    setSource(insertion.text.toStdString());
    // The editor shows the new text only once the page has taken it; the caret follows a turn later.
    queue_->post([editor = QPointer<QWidget>(focus), text = insertion.text, caret = insertion.caret] {
        if (editor) DictatedInsertion::placeCaret(editor, text, caret);
    });
}

}  // namespace tolvex
