// Ghost completion: what a context of the focused field means for what is on screen, and the ghost at the caret.
#include "InlineAssist/AssistLog.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "State/AppState.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/TypedText.hpp"

namespace tolvex {

namespace {

// Whether the card still belongs to the field: its fragment unchanged and, for an automatic card, the caret still
// at the fragment's end.
bool cardStillFits(const GrammarIssue& issue, const WatcherContext& context) {
    const TextFragment& fragment = issue.fragment;
    const bool reachesEnd = text::utf16Length(context.text) >= std::size_t(fragment.end);
    const std::string stretch = reachesEnd ? text::utf16Substring(context.text, std::size_t(fragment.start),
                                                                  std::size_t(fragment.end - fragment.start))
                                           : std::string();
    if (!issue.onDemand && fragment.end != context.cursor) return false;
    return stretch == fragment.text;
}

}  // namespace

void InlineAssistService::onContext(const WatcherContext& context) {
    if (copiedCheck_) {
        // The application whose selection is being copied reports its blank field meanwhile.
        const bool copying = clock_.now() < copiedCheck_->until && copiedCheck_->pid == context.pid;
        if (copying && text::isBlank(context.text)) return;
        copiedCheck_.reset();
    }
    if (onDemandText_) {
        if (*onDemandText_ == context.text) {
            context_ = context;  // an on-demand answer stays while the text is unchanged
            return;
        }
        onDemandText_.reset();
    }
    context_ = context;
    if (ghost_ && (ghost_->text != context.text || ghost_->cursor != context.cursor)) hideGhost();
    if (issue_ && !cardStillFits(*issue_, context)) hideCard();
    cancel(ghostTask_);
    if (context.text.empty() || context.cursor <= 0 || context.selLength > 0) {
        clearAll();
        return;
    }
    if (typedSinceContext_) {
        typedSinceContext_ = false;
        if (completionOn()) runCompletion(context);
    }
    if (state_.settings().flag(SettingsKeys::enableGrammarFix)) scheduleGrammar(context);
}

void InlineAssistService::runCompletion(const WatcherContext& context) {
    const std::string before = context.before();
    const std::string after = context.after();
    if (const auto typo = TextAssist::localTypoGhost(before, after)) {
        showSuggestion(*typo, context);
        return;
    }
    assistCompletionAsked(context.pid, text::utf16Length(before), false);
    replace(ghostTask_, [&engine = state_.assist(), context, before, after](auto life, std::stop_token stop) {
        const auto suggestion = answerOf([&] { return engine.complete(before, after, false, stop); });
        onMainIfLive(life, stop, [context, suggestion](InlineAssistService& service) {
            if (suggestion && service.isCurrent(context)) service.showSuggestion(*suggestion, context);
        });
    });
}

bool InlineAssistService::isCurrent(const WatcherContext& context) const {
    return context_ && context_->text == context.text && context_->cursor == context.cursor;
}

void InlineAssistService::showSuggestion(const GhostSuggestion& suggestion, const WatcherContext& context) {
    assistActivity([pid = context.pid, length = text::utf16Length(suggestion.display),
                    correction = suggestion.kind == GhostKind::correction] {
        const std::string kind = correction ? "correction" : "completion";
        return kind + " shown for pid " + std::to_string(pid) + ": " + std::to_string(length) + " characters";
    });
    ghost_ = Ghost{suggestion, context.text, context.cursor};
    surface.showGhost(suggestion.display, suggestion.kind == GhostKind::correction, context.caret);
    syncNativeState();
}

void InlineAssistService::acceptGhost() {
    if (!ghost_) {
        hideGhost();
        return;
    }
    const GhostSuggestion suggestion = ghost_->suggestion;
    assistActivity([length = text::utf16Length(suggestion.insertText), erased = suggestion.deleteCount] {
        return "completion accepted: " + std::to_string(length) + " characters typed, " + std::to_string(erased) +
               " erased";
    });
    hideGhost();
    typedSinceContext_ = true;  // the context that the typing brings asks for the next completion
    send("TYPE:" + std::to_string(suggestion.deleteCount) + ":" +
         base64(TypedText::forKeystrokes(suggestion.insertText)));
}

}  // namespace tolvex
