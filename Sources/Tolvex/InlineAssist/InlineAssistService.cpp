#include "InlineAssist/InlineAssistService.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "InlineAssist/GhostOverlay.hpp"
#include "InlineAssist/GrammarCardOverlay.hpp"
#include "InlineAssist/WatcherProcess.hpp"
#include "State/AppState.hpp"
#include "Text/Base64.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"

namespace tolvex {

namespace {

constexpr std::size_t mostDismissed = 100;

}  // namespace

InlineAssistService::InlineAssistService(AppState& state, Clock& clock)
    : ownPid(getpid()),
      state_(state),
      clock_(clock),
      life_(this, [](InlineAssistService*) {}),
      ghostWindow_(std::make_unique<GhostOverlay>()),
      card_(std::make_unique<GrammarCardOverlay>(state)),
      indicator_(std::make_unique<ProofreadIndicator>(state)) {
    surface = AssistSurface::overlays(*ghostWindow_, *card_, *indicator_);
    state_.assist().setOnStatusChange([life = std::weak_ptr(life_)](const AssistStatus& status) {
        MainQueue::shared()->post([life, status] {
            const auto service = life.lock();
            if (!service || service->status_ == status) return;
            service->status_ = status;
            Q_EMIT service->changed();
        });
    });
}

InlineAssistService::~InlineAssistService() {
    state_.assist().setOnStatusChange({});
    life_.reset();
    for (Task<void>* slot : {&restartTask_, &ghostTask_, &grammarTask_, &indicatorTask_, &fixTask_}) cancel(*slot);
    for (Task<void>& worker : workers_) worker.cancel();
    workers_.clear();  // joins them: a worker waiting for the main thread is released by its stop
    if (process_) process_->terminate();
}

// --- Slots ---

void InlineAssistService::replace(Task<void>& slot, Work work) {
    cancel(slot);
    std::erase_if(workers_, [](const Task<void>& worker) { return worker.done(); });
    slot = Task<void>::spawn([life = std::weak_ptr(life_), work = std::move(work)](std::stop_token stop) {
        try {
            work(life, stop);
        } catch (const CancellationError&) {
        }
    });
}

void InlineAssistService::cancel(Task<void>& slot) {
    slot.cancel();
    if (!slot.done()) workers_.push_back(std::move(slot));
    slot = {};
}

bool InlineAssistService::onMainIfLive(const std::weak_ptr<InlineAssistService>& life, std::stop_token stop,
                                       std::function<void(InlineAssistService&)> job) {
    // The stop is asked on the main thread, so a job that finds none there still belongs to its slot.
    const auto ran = onMain(life, stop, [stop, job = std::move(job)](InlineAssistService& service) {
        if (stop.stop_requested()) return false;
        job(service);
        return true;
    });
    return ran.value_or(false);
}

// --- The line protocol ---

void InlineAssistService::send(const std::string& command) {
    if (sendCommand) {
        sendCommand(command);
        return;
    }
    if (process_ && process_->running()) process_->write(command + "\n");
}

void InlineAssistService::received(std::uint64_t from, const std::vector<nlohmann::json>& events) {
    const auto fromRunningHelper = [&] { return process_ && process_->serial() == from; };
    if (!fromRunningHelper()) return;
    for (const auto& event : events) {
        handle(event);
        if (!fromRunningHelper()) return;  // a line stopped or replaced the helper
    }
}

void InlineAssistService::handle(const nlohmann::json& event) {
    const auto type = event.find("type");
    if (type == event.end() || !type->is_string()) return;
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "need_permission" || kind == "tap_failed") {
        onPermissionNeeded();
    } else if (kind == "tab") {
        acceptGhost();
    } else if (kind == "dismiss") {
        dismiss();
    } else if (kind == "replace_failed") {
        const auto reason = event.find("reason");
        fixNotApplied(reason != event.end() && reason->is_string() ? reason->get<std::string>() : "");
    } else if (kind == "keystroke") {
        copiedCheck_.reset();
        sentFix_.reset();  // the user goes on: a late refusal brings no card back
        typedSinceContext_ = true;
        clearAll();
    } else if (kind == "mouse") {
        hideGhost();
    } else if (kind == "context") {
        const auto context = WatcherContext::from(event);
        if (!context) return;
        if (context->pid == ownPid && !ownEditorFocused()) {
            clearAll();
        } else if (context->request && context->request->starts_with("fix-")) {
            onFixContext(*context);
        } else if (context->request) {
            onDemandContext(*context);
        } else {
            onContext(*context);
        }
    }
}

void InlineAssistService::clearAll() {
    cancel(grammarTask_);
    hideIndicator();
    onDemandText_.reset();
    cancel(ghostTask_);
    hideGhost();
    hideCard();
    hideIndicator();
}

void InlineAssistService::dismiss() {
    if (issue_) {
        std::string fragment = text::trimmed(issue_->fragment.text);
        dismissed_.push_back(fragment);
        if (dismissed_.size() > mostDismissed) dismissed_.pop_front();
        state_.assist().markCorrect(fragment);
    }
    clearAll();
}

void InlineAssistService::hideGhost() {
    if (!ghost_ && !surface.ghostVisible()) return;
    ghost_.reset();
    surface.hideGhost();
    syncNativeState();
}

void InlineAssistService::syncNativeState() {
    send(std::string("STATE:") + (ghost_ ? "1" : "0") + ":" + (issue_ ? "1" : "0"));
}

bool InlineAssistService::completionOn() const {
    return state_.settings().flag(SettingsKeys::enableNextWordPrediction) && state_.assist().canComplete();
}

bool InlineAssistService::automatic() const {
    const SettingsStore& settings = state_.settings();
    return settings.flag(SettingsKeys::enableNextWordPrediction) || settings.flag(SettingsKeys::enableGrammarFix);
}

void InlineAssistService::syncAutomatic() {
    const bool wanted = automatic();
    if (toldAutomatic_ == wanted) return;
    if (!sendCommand && !(process_ && process_->running())) return;
    toldAutomatic_ = wanted;
    send(std::string("AUTO:") + (wanted ? "1" : "0"));
}

bool InlineAssistService::requestOnDemand(const std::string& kind) {
    if (!sendCommand && !(process_ && process_->running())) return false;
    send("INSPECT:" + kind);
    return true;
}

std::string InlineAssistService::base64(std::string_view text) { return text::encodeBase64(text); }

QWidget* InlineAssistService::ghostPanel() const { return ghostWindow_ ? ghostWindow_->panel() : nullptr; }
QWidget* InlineAssistService::cardPanel() const { return card_ ? card_->panel() : nullptr; }
QWidget* InlineAssistService::indicatorPanel() const { return indicator_ ? indicator_->panel() : nullptr; }

}  // namespace tolvex
