#include "InlineAssist/GhostCompletion.hpp"

#include "InlineAssist/AssistLog.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Base64.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/TypedText.hpp"

namespace tolvex {

GhostCompletion::GhostCompletion(const SettingsState& settings, const ModelsState& models, AssistField& field,
                                 AssistWorkers& workers, const AssistSurface& surface, Send send,
                                 std::function<void()> onScreenChanged)
    : settings_(settings),
      models_(models),
      field_(field),
      workers_(workers),
      surface_(surface),
      send_(std::move(send)),
      onScreenChanged_(std::move(onScreenChanged)) {}

bool GhostCompletion::wanted() const {
    return settings_.store().flag(SettingsKeys::enableNextWordPrediction) && models_.assist().canComplete();
}

void GhostCompletion::follow(const WatcherContext& context) {
    if (ghost_ && (ghost_->text != context.text || ghost_->cursor != context.cursor)) hide();
}

void GhostCompletion::ask(const WatcherContext& context) {
    const std::string before = context.before();
    const std::string after = context.after();
    if (const auto typo = TextAssist::localTypoGhost(before, after)) {
        show(*typo, context);
        return;
    }
    assistCompletionAsked(context.pid, text::utf16Length(before), false);
    workers_.replace(AssistWorkers::Slot::ghost, [this, &engine = models_.assist(), life = workers_.life(), context,
                                                  before, after](std::stop_token stop) {
        const auto suggestion = AssistWorkers::answerOf([&] { return engine.complete(before, after, false, stop); });
        AssistWorkers::onMainIfLive(life, stop, [this, context, suggestion] {
            if (suggestion && field_.isCurrent(context)) show(*suggestion, context);
        });
    });
}

void GhostCompletion::show(const GhostSuggestion& suggestion, const WatcherContext& context) {
    assistActivity([pid = context.pid, length = text::utf16Length(suggestion.display),
                    correction = suggestion.kind == GhostKind::correction] {
        const std::string kind = correction ? "correction" : "completion";
        return kind + " shown for pid " + std::to_string(pid) + ": " + std::to_string(length) + " characters";
    });
    ghost_ = Ghost{suggestion, context.text, context.cursor};
    surface_.showGhost(suggestion.display, suggestion.kind == GhostKind::correction, context.caret);
    onScreenChanged_();
}

void GhostCompletion::hide() {
    if (!ghost_ && !surface_.ghostVisible()) return;
    ghost_.reset();
    surface_.hideGhost();
    onScreenChanged_();
}

void GhostCompletion::accept() {
    if (!ghost_) {
        hide();
        return;
    }
    const GhostSuggestion suggestion = ghost_->suggestion;
    assistActivity([length = text::utf16Length(suggestion.insertText), erased = suggestion.deleteCount] {
        return "completion accepted: " + std::to_string(length) + " characters typed, " + std::to_string(erased) +
               " erased";
    });
    hide();
    field_.typedSinceContext = true;  // the context that the typing brings asks for the next completion
    send_("TYPE:" + std::to_string(suggestion.deleteCount) + ":" +
          text::encodeBase64(TypedText::forKeystrokes(suggestion.insertText)));
}

}  // namespace tolvex
