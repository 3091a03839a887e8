#include "MainWindow/CorrectDesk.hpp"

#include <QPointer>
#include <QSignalBlocker>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <charconv>

#include "Desktop/Hotkey.hpp"
#include "Files/Crypto.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "MainWindow/DictatedInsertion.hpp"
#include "PageKit/DetectedSource.hpp"
#include "Settings/SettingsStore.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex {

namespace {

// The id of an accept link: scheme "tolvex-fix", host "accept", a last path component of decimal digits.
std::optional<int> acceptedId(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    if (url.scheme() != "tolvex-fix" || url.host() != "accept") return std::nullopt;
    const std::string last = url.path().section('/', -1).toStdString();
    int id = 0;
    const auto [end, error] = std::from_chars(last.data(), last.data() + last.size(), id);
    if (last.empty() || error != std::errc() || end != last.data() + last.size()) return std::nullopt;
    return id;
}

}  // namespace

CorrectDesk::CorrectDesk(const KitContext& kit, SettingsState& settings, const ModelsState& models,
                         RecordsState& records, WorkspaceRoute& workspace, const std::string& initialGrammar,
                         std::shared_ptr<MainQueue> queue, Clock& clock)
    : kit_(kit),
      settings_(settings),
      records_(records),
      workspace_(workspace),
      clock_(clock),
      queue_(queue),
      grammar_(models.translator(), queue, clock),
      grammarSource_(initialGrammar.empty() ? records.mainDraft.grammarSource : initialGrammar),
      checkedText_(records.mainDraft.grammarChecked),
      grammarStyle_(settings.grammarStyle()),
      diff_(queue, [this] { Q_EMIT changed(); }) {
    grammar_.setResult(records.mainDraft.grammarResult);
    followDiff();
    records.mainDraft.grammarSource = grammarSource_;
    connect(&grammar_, &TranslationSession::changed, this, &CorrectDesk::sessionChanged);
    settings_.version.onChange(this, &CorrectDesk::settingsChanged);
}

void CorrectDesk::settingsChanged() {
    if (const TranslationStyle stored = settings_.grammarStyle(); stored != grammarStyle_) {
        synced_ = true;
        setGrammarStyle(stored);
    }
}

void CorrectDesk::setGrammarSource(std::string text) {
    if (text == grammarSource_) return;
    grammarSource_ = std::move(text);
    records_.mainDraft.grammarSource = grammarSource_;
    Q_EMIT changed();
}

void CorrectDesk::setGrammarStyle(TranslationStyle style) {
    if (style == grammarStyle_) return;
    grammarStyle_ = style;
    Q_EMIT changed();
    if (grammarStyle_ != settings_.grammarStyle())
        settings_.save({{"grammarStyle", std::string(rawValue(grammarStyle_))}});
    if (std::exchange(synced_, false)) return;
    if (!grammar_.result().empty() || grammar_.isRunning()) checkGrammar();
}

void CorrectDesk::setShowChanges(bool shown) {
    if (shown == showChanges_) return;
    showChanges_ = shown;
    Q_EMIT changed();
}

bool CorrectDesk::showResult() const {
    return !grammar_.result().empty() && !grammar_.isRunning() && !grammar_.error() && !editingCorrected_ &&
           !diff_.pending();
}

void CorrectDesk::followDiff() { diff_.follow(checkedText_, grammar_.isRunning() ? std::string() : grammar_.result()); }

const std::vector<Correction>& CorrectDesk::corrections() const {
    static const std::vector<Correction> none;
    if (grammar_.result().empty() || checkedText_.empty() || grammar_.isRunning() || !diff_.found()) return none;
    return diff_.found()->changes;
}

std::shared_ptr<const std::vector<CorrectionList::Segment>> CorrectDesk::segments() const {
    if (!diff_.found()) return std::make_shared<const std::vector<CorrectionList::Segment>>();
    return diff_.found()->segments;
}

std::set<int> CorrectDesk::accepted() const {
    std::set<int> ids;
    std::set_difference(decided_.begin(), decided_.end(), skipped_.begin(), skipped_.end(),
                        std::inserter(ids, ids.end()));
    return ids;
}

const std::string& CorrectDesk::correctedText() const {
    // Only before the changes of a long result are found, nothing can have been skipped yet.
    if (checkedText_.empty() || grammar_.result().empty() || (!diff_.found() && skipped_.empty()))
        return grammar_.result();
    if (!corrected_ || std::get<0>(*corrected_) != diff_.version() || std::get<1>(*corrected_) != skipped_) {
        corrected_.emplace(diff_.version(), skipped_,
                           diff_.found()
                               ? CorrectionList::apply(diff_.found()->runs, skipped_)
                               : CorrectionList::apply(diffTokens(checkedText_, grammar_.result()), skipped_));
    }
    return std::get<2>(*corrected_);
}

std::optional<int> CorrectDesk::focused() const {
    // A chosen id stays focused while undecided, even one no row has: then no row is.
    if (focusedFix_ && !decided_.contains(*focusedFix_)) return focusedFix_;
    for (const Correction& correction : corrections())
        if (!decided_.contains(correction.id)) return correction.id;
    return std::nullopt;
}

bool CorrectDesk::canCheck() const { return !text::isBlank(grammarSource_) && !grammar_.isRunning(); }

void CorrectDesk::resetDecisions() {
    skipped_.clear();
    decided_.clear();
    focusedFix_.reset();
}

void CorrectDesk::checkGrammar() {
    if (editingCorrected_ || checkedText_ != grammarSource_) resetDecisions();
    editingCorrected_ = false;
    checkedText_ = grammarSource_;
    records_.mainDraft.grammarChecked = checkedText_;
    grammarStarted_ = clock_.now();
    {
        // The job reports its steps one by one (result emptied, then running): the page sees only where they end,
        // never an editor face in between, which would lay out a long text for nothing.
        const QSignalBlocker quiet(this);
        grammar_.fixGrammar(grammarSource_, grammarStyle_);
    }
    followDiff();
    Q_EMIT changed();
}

void CorrectDesk::clearGrammar() {
    grammarSource_.clear();
    checkedText_.clear();
    records_.mainDraft.grammarSource.clear();
    records_.mainDraft.grammarChecked.clear();
    editingCorrected_ = false;
    resetDecisions();
    grammar_.cancel();
    grammar_.setResult({});
    grammar_.setError(std::nullopt);
    followDiff();
    Q_EMIT changed();
}

void CorrectDesk::accept(int id) {
    skipped_.erase(id);
    decided_.insert(id);
    focusedFix_.reset();
    Q_EMIT changed();
}

void CorrectDesk::skip(int id) {
    skipped_.insert(id);
    decided_.insert(id);
    focusedFix_.reset();
    Q_EMIT changed();
}

void CorrectDesk::rowClicked(int id) {
    if (decided_.erase(id)) skipped_.erase(id);
    focusedFix_ = id;
    Q_EMIT changed();
}

void CorrectDesk::acceptAllListed() {
    skipped_.clear();
    decided_.clear();
    for (const Correction& correction : corrections()) decided_.insert(correction.id);
    Q_EMIT changed();
}

void CorrectDesk::acceptAll() {
    skipped_.clear();
    for (const Correction& correction : corrections()) decided_.insert(correction.id);
    focusedFix_.reset();
    Q_EMIT changed();
}

bool CorrectDesk::linkActivated(const std::string& address) {
    const auto id = acceptedId(address);
    if (!id) return false;
    fixClicked_ = clock_.now();
    accept(*id);
    return true;
}

bool CorrectDesk::editCorrected() {
    if (fixClicked_ && clock_.now() - *fixClicked_ <= linkGrace) return false;
    setEditing(correctedText());
    return true;
}

void CorrectDesk::paste(const std::string& text) { setEditing(text); }

void CorrectDesk::setEditing(std::string text) {
    editingCorrected_ = true;
    grammarSource_ = std::move(text);
    records_.mainDraft.grammarSource = grammarSource_;
    Q_EMIT changed();
}

void CorrectDesk::open(const std::optional<HistoryEntry>& entry) {
    if (!entry || entry->kind != HistoryEntry::Kind::correction) return;
    const HistoryEntry loaded = *entry;
    workspace_.setOpenEntry(std::nullopt);
    grammarSource_ = loaded.source;
    checkedText_ = loaded.source;
    records_.mainDraft.grammarSource = grammarSource_;
    records_.mainDraft.grammarChecked = checkedText_;
    grammar_.setResult(loaded.result);
    resetDecisions();
    editingCorrected_ = false;
    followDiff();
    Q_EMIT changed();
}

void CorrectDesk::insertDictated(const std::string& text, QWidget* focus) {
    if (!editingCorrected_ && !grammar_.result().empty()) setEditing(correctedText());
    const QString current = QString::fromStdString(grammarSource_);
    const DictatedInsertion insertion =
        DictatedInsertion::make(current, DictatedInsertion::selectionOf(focus, current), QString::fromStdString(text));
    setGrammarSource(insertion.text.toStdString());
    // The editor shows the new text only once the page has taken it; the caret follows a turn later.
    queue_->post([editor = QPointer<QWidget>(focus), text = insertion.text, caret = insertion.caret] {
        if (editor) DictatedInsertion::placeCaret(editor, text, caret);
    });
}

std::optional<std::string> CorrectDesk::subtitle() const {
    const std::string& text = checkedText_.empty() ? grammarSource_ : checkedText_;
    const auto code = detectedSource(text, kit_.languages(), defaultLanguageRecognizer());
    if (!code) return std::nullopt;
    return kit_.t()("ws.detected", {{"lang", LanguageNames::inInterface(*code, kit_)}});
}

void CorrectDesk::sessionChanged() {
    records_.mainDraft.grammarResult = grammar_.result();
    followDiff();
    const bool running = grammar_.isRunning();
    if (running != wasRunning_) {
        wasRunning_ = running;
        if (!running) jobEnded();
    }
    Q_EMIT changed();
}

void CorrectDesk::jobEnded() {
    if (!grammarStarted_) return;
    grammarTook_ = std::chrono::duration<double>(clock_.now() - *grammarStarted_).count();
    grammarStarted_.reset();
    if (grammar_.error() || grammar_.result().empty()) return;
    records_.remember(HistoryEntry{.id = crypto::randomUuid(),
                                   .kind = HistoryEntry::Kind::correction,
                                   .date = clock_.date(),
                                   .source = checkedText_,
                                   .result = grammar_.result(),
                                   .place = "main"});
}

std::string CorrectDesk::assistHintKey(const SettingsStore& settings) {
    const bool check = settings.flag(SettingsKeys::enableGrammarFix);
    const bool words = settings.flag(SettingsKeys::enableNextWordPrediction);
    return check && words ? "ws.assistHintBoth"
           : check        ? "ws.assistHintCheck"
           : words        ? "ws.assistHintWords"
                          : "ws.assistHintNone";
}

std::vector<std::string> CorrectDesk::assistHintKeycaps(const SettingsStore& settings, const Localizer& t) {
    return Hotkey::keycaps(settings.text(SettingsKeys::inlineCheckHotkey), t);
}

}  // namespace tolvex
