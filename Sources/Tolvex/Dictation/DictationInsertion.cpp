#include "Dictation/DictationInsertion.hpp"

#include <utility>

#include "App/DebugLog.hpp"
#include "Concurrency/OnMain.hpp"
#include "Dictation/DictationService.hpp"
#include "Processes/ServerProcess.hpp"
#include "Recognition/DictationText.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using Service = DictationService;

constexpr double noticeSeconds = 6;

HistoryEntry dictationEntry(const std::string& text, std::optional<std::string> language,
                            std::optional<std::string> place, Clock::Date date) {
    return HistoryEntry{.id = ServerProcess::randomUuid(),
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

void DictationInsertion::insert(const std::string& text, std::stop_token stop) {
    struct Begin {
        std::int64_t run = 0;
        pid_t pid = 0;
        std::optional<std::string> language;
        SharedTask<TextSystem::HistoryField> field;
        Clock::Date date;
    };
    const auto begin = onMain(service_.weakLife_, stop, [text](Service& service) -> std::optional<Begin> {
        // An Escape or a new run that came after the caller's last check still keeps the text out.
        if (service.phase_ != Service::Phase::transcribing) return std::nullopt;
        if (service.target_.mainWindow) {
            service.insertIntoMainWindow(text);
            const auto added =
                service.state_.remember(dictationEntry(text, service.lastLanguage_, "Tolvex", service.clock_.date()));
            debugLog("dictation", [added] { return "history entry for the main window: " + keptOrNot(added); });
            return std::nullopt;
        }
        service.assign(service.insertion_.underWay_, true);
        service.insertion_.notice_.reset();
        return Begin{service.run_, service.target_.pid, service.lastLanguage_, service.historyField_,
                     service.clock_.date()};
    });
    if (!begin || !*begin) return;
    const Begin& run = **begin;
    // Also after a stop: the flag never outlives the insertion.
    const auto finished = [life = service_.weakLife_] {
        onMain(life, {}, [](DictationService& service) {
            service.assign(service.insertion_.underWay_, false);
            return true;
        });
    };
    try {
        const HistoryEntry entry = dictationEntry(text, run.language, TextSystem::applicationName(run.pid), run.date);
        const WindowKeys keys = TextSystem::system.windowKeys(run.pid);
        const auto field = run.field.wait(stop);
        // A target the user left before the stop answers for no focus until the paste brings it back: its field
        // noted at the start, which gets the focus again, tells what the text joins.
        const auto before = TextSystem::textBeforeCaret(run.pid, field ? field->element : nullptr);
        const std::string pasted = Dictation::glue(before, text) + text;
        const auto current = onMain(service_.weakLife_, stop,
                                    [run = run.run](DictationService& service) { return service.run_ == run; });
        if (!current || !*current) {
            finished();
            return;
        }
        // Both callbacks come on the main thread, perhaps long after this run: they act only while it is current.
        const auto whileCurrent = [life = service_.weakLife_, run = run.run](auto action) {
            return [life, run, action](auto... reason) {
                const auto alive = life.lock();
                if (alive && alive->run_ == run) action(*alive, reason...);
            };
        };
        std::optional<TextSystem::PasteHistory> history;
        if (field) {
            const auto remember = [entry](DictationService& service) {
                const auto added = service.state_.remember(entry);
                debugLog("dictation",
                         [&] { return "history entry for " + entry.place.value_or("?") + ": " + keptOrNot(added); });
            };
            history = TextSystem::PasteHistory{*field, whileCurrent(remember)};
        } else {
            debugLog("dictation", [] { return std::string("no history entry: no plain text field at the start"); });
        }
        TextSystem::paste(pasted, run.pid, false, text, std::move(history),
                          whileCurrent([entry, keys](DictationService& service, TextSystem::LeftOnClipboard reason) {
                              service.insertion_.leftOnClipboard(reason, entry, keys);
                          }),
                          stop);
    } catch (const CancellationError&) {
        finished();
        throw;
    }
    finished();
}

void DictationInsertion::leftOnClipboard(TextSystem::LeftOnClipboard reason, const HistoryEntry& entry,
                                         const WindowKeys& keys) {
    AppState& state = service_.state_;
    using Left = TextSystem::LeftOnClipboard;
    std::string key = reason == Left::needsAccessibility ? "voice.pasteNeedsAccess" : "voice.onClipboard";
    if (reason == Left::clipboardChanged) {
        // Another program's content stays on the clipboard: the dictation waits in the history instead, or,
        // when dictations are kept out of it, takes the clipboard after all, so that it is never lost.
        const auto keep = state.settings()["historyDictations"];
        if (!keep || !keep->is_boolean() || keep->get<bool>()) {
            state.remember(entry);
            key = "voice.notPasted";
        } else {
            TextSystem::leaveOnClipboard(TextSystem::system.pasteboard(), entry.result, keys);
        }
    }
    // The notice names the key that pastes in the target's window.
    const std::string message = state.t()(key, {{"key", std::string(keys.pasteKeyName())}});
    if (underWay_) {
        notice_ = message;
        return;
    }
    const Service::Phase phase = service_.phase_;
    if (phase == Service::Phase::idle || phase == Service::Phase::error) service_.showError(message, noticeSeconds);
}

std::optional<std::string> DictationInsertion::takeNotice() { return std::exchange(notice_, std::nullopt); }

}  // namespace tolvex
