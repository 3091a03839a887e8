#include "Dictation/DictationInsertion.hpp"

#include <utility>

#include "App/DebugLog.hpp"
#include "Concurrency/OnMain.hpp"
#include "Files/Crypto.hpp"
#include "Kit/Base/KitContext.hpp"
#include "OtherApps/AccessibleText.hpp"
#include "Recognition/DictationText.hpp"
#include "State/RecordsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

using Phase = DictationContext::Phase;

constexpr double noticeSeconds = 6;

HistoryEntry dictationEntry(const std::string& text, std::optional<std::string> language,
                            std::optional<std::string> place, Clock::Date date) {
    return HistoryEntry{.id = crypto::randomUuid(),
                        .kind = HistoryEntry::Kind::dictation,
                        .date = date,
                        .source = "",
                        .result = text,
                        .sourceLang = std::move(language),
                        .targetLang = std::nullopt,
                        .place = std::move(place)};
}

// The log's account of what the history made of a dictation's entry.
std::string keptOrNot(std::optional<HistoryStore::Added> added) {
    if (!added) return "not kept: the settings keep dictations out of the history";
    switch (*added) {
        case HistoryStore::Added::kept:
            return "kept";
        case HistoryStore::Added::repeat:
            return "a repeat of the latest entry, not kept";
        case HistoryStore::Added::empty:
            break;
    }
    return "empty, not kept";
}

}  // namespace

void DictationInsertion::aim(bool mainWindow, std::int32_t pid) {
    if (mainWindow) pid = 0;
    if (!mainWindow && pid <= 0) {
        const auto front = TextSystem::system.frontmostPid();
        pid = front && *front > 0 ? *front : TextSystem::lastTargetPid.load();
        TextSystem::lastTargetPid = pid;
    }
    context_.assign(target_, Target{pid, mainWindow});
    if (beforeCaret_) beforeCaret_->cancel();
    beforeCaret_.reset();
    historyField_.cancel();
    traits_.cancel();
    traits_ = mainWindow ? SharedTask<TargetTraits>()
                         : SharedTask<TargetTraits>::spawn([pid, record = TextSystem::system](std::stop_token) {
                               return TargetTraits{AccessibleText::applicationName(pid), record.windowKeys(pid)};
                           });
    historyField_ =
        mainWindow
            ? SharedTask<TextSystem::HistoryField>()
            : SharedTask<TextSystem::HistoryField>::spawn([pid, record = TextSystem::system](std::stop_token stop) {
                  return AccessibleText::startingHistoryField(record, pid, stop);
              });
}

void DictationInsertion::readAhead() {
    if (target_.mainWindow) return;
    beforeCaret_ = SharedTask<std::string>::spawn([pid = target_.pid, field = historyField_](std::stop_token stop) {
        const auto noted = field.wait(stop);
        return AccessibleText::textBeforeCaret(pid, noted ? noted->element : nullptr);
    });
}

void DictationInsertion::insert(const std::string& text, std::stop_token stop) {
    struct Begin {
        std::int64_t run = 0;
        pid_t pid = 0;
        std::optional<std::string> language;
        SharedTask<TextSystem::HistoryField> field;
        SharedTask<TargetTraits> traits;
        std::optional<SharedTask<std::string>> beforeCaret;
        Clock::Date date;
    };
    const auto begin = onMain(life_, stop, [text](DictationInsertion& insertion) -> std::optional<Begin> {
        DictationContext& context = insertion.context_;
        // An Escape or a new run that came after the caller's last check still keeps the text out.
        if (context.phase() != Phase::transcribing) return std::nullopt;
        if (insertion.target_.mainWindow) {
            insertion.intoMainWindow(text);
            const auto added =
                context.records.remember(dictationEntry(text, context.lastLanguage(), "Tolvex", context.clock.date()));
            debugLog("dictation", [added] { return "history entry for the main window: " + keptOrNot(added); });
            return std::nullopt;
        }
        context.assign(insertion.underWay_, true);
        insertion.notice_.reset();
        return Begin{context.run(),     insertion.target_.pid,  context.lastLanguage(), insertion.historyField_,
                     insertion.traits_, insertion.beforeCaret_, context.clock.date()};
    });
    if (!begin || !*begin) return;
    const Begin& run = **begin;
    // Also after a stop: the flag never outlives the insertion.
    const auto finished = [life = life_] {
        onMain(life, {}, [](DictationInsertion& insertion) {
            insertion.context_.assign(insertion.underWay_, false);
            return true;
        });
    };
    try {
        const auto traits = run.traits.wait(stop);
        const auto name = traits ? traits->name : AccessibleText::applicationName(run.pid);
        const HistoryEntry entry = dictationEntry(text, run.language, name, run.date);
        const WindowKeys keys = traits ? traits->keys : TextSystem::system.windowKeys(run.pid);
        const auto field = run.field.wait(stop);
        // A target the user left before the stop answers for no focus until the paste brings it back: its field
        // noted at the start, which gets the focus again, tells what the text joins. Read since the stop press.
        const auto before = run.beforeCaret
                                ? run.beforeCaret->wait(stop)
                                : AccessibleText::textBeforeCaret(run.pid, field ? field->element : nullptr);
        const std::string pasted = Dictation::glue(before, text) + text;
        const auto current = onMain(
            life_, stop, [run = run.run](DictationInsertion& insertion) { return insertion.context_.run() == run; });
        if (!current || !*current) {
            finished();
            return;
        }
        // Both callbacks come on the main thread, perhaps long after this run: they act only while it is current.
        const auto whileCurrent = [life = life_, run = run.run](auto action) {
            return [life, run, action](auto... reason) {
                const auto alive = life.lock();
                if (alive && alive->context_.run() == run) action(*alive, reason...);
            };
        };
        std::optional<TextPaste::PasteHistory> history;
        if (field) {
            const auto remember = [entry](DictationInsertion& insertion) {
                const auto added = insertion.context_.records.remember(entry);
                debugLog("dictation",
                         [&] { return "history entry for " + entry.place.value_or("?") + ": " + keptOrNot(added); });
            };
            history = TextPaste::PasteHistory{*field, whileCurrent(remember)};
        } else {
            debugLog("dictation", [] { return std::string("no history entry: no plain text field at the start"); });
        }
        TextPaste::paste(pasted, run.pid, false, text, std::move(history),
                         whileCurrent([entry, keys](DictationInsertion& insertion, TextPaste::LeftOnClipboard reason) {
                             insertion.leftOnClipboard(reason, entry, keys);
                         }),
                         stop, keys);
    } catch (const CancellationError&) {
        finished();
        throw;
    }
    finished();
}

void DictationInsertion::leftOnClipboard(TextPaste::LeftOnClipboard reason, const HistoryEntry& entry,
                                         const WindowKeys& keys) {
    using Left = TextPaste::LeftOnClipboard;
    std::string key = reason == Left::needsAccessibility ? "voice.pasteNeedsAccess" : "voice.onClipboard";
    if (reason == Left::clipboardChanged) {
        // Another program's content stays on the clipboard: the dictation waits in the history instead, or,
        // when dictations are kept out of it, takes the clipboard after all, so that it is never lost.
        // Kept out only when set off (false or 0): missing, the switch counts as on.
        if (context_.settings.store().flag(SettingsKeys::historyDictations)) {
            context_.records.remember(entry);
            key = "voice.notPasted";
        } else {
            TextPaste::leaveOnClipboard(TextSystem::system.clipboard(), entry.result, keys);
        }
    }
    // The notice names the key that pastes in the target's window.
    const std::string message = context_.ui.t()(key, {{"key", std::string(keys.pasteKeyName())}});
    if (underWay_) {
        notice_ = message;
        return;
    }
    const Phase phase = context_.phase();
    if (phase == Phase::idle || phase == Phase::error) showNotice(message, noticeSeconds);
}

std::optional<std::string> DictationInsertion::takeNotice() { return std::exchange(notice_, std::nullopt); }

}  // namespace tolvex
