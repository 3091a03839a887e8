#include "InlineAssist/InlineAssistService.hpp"

#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <system_error>

#include "App/HelperBinaries.hpp"
#include "InlineAssist/GhostOverlay.hpp"
#include "InlineAssist/GrammarCardOverlay.hpp"
#include "InlineAssist/WatcherProcess.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

constexpr Clock::Duration restartAfterExit = 1500ms;
constexpr Clock::Duration restartAfterStop = 400ms;

}  // namespace

InlineAssistService::InlineAssistService(const InterfaceState& ui, const SettingsState& settings, ModelsState& models,
                                         Clock& clock)
    : ownPid(getpid()),
      settings_(settings),
      models_(models),
      clock_(clock),
      life_(this, [](InlineAssistService*) {}),
      ghostWindow_(std::make_unique<GhostOverlay>()),
      card_(std::make_unique<GrammarCardOverlay>(ui, settings, models)),
      indicator_(std::make_unique<ProofreadIndicator>(ui, settings)),
      ghost_(
          settings, models, field_, workers_, surface, [this](const std::string& command) { send(command); },
          [this] { syncNativeState(); }),
      grammar_(models.assist(), clock, field_, workers_, surface, ghost_,
               {.send = [this](const std::string& command) { send(command); },
                .onScreenChanged = [this] { syncNativeState(); },
                .dismissAll = [this] { dismiss(); }}),
      onDemand_(models.assist(), clock, field_, workers_, surface, ghost_, grammar_,
                {.ownPid = ownPid, .clearAll = [this] { clearAll(); }}) {
    surface = AssistSurface::overlays(*ghostWindow_, *card_, *indicator_);
    models_.assist().setOnStatusChange([life = std::weak_ptr(life_)](const AssistStatus& status) {
        MainQueue::shared()->post([life, status] {
            const auto service = life.lock();
            if (!service || service->status_ == status) return;
            service->status_ = status;
            Q_EMIT service->changed();
        });
    });
}

InlineAssistService::~InlineAssistService() {
    models_.assist().setOnStatusChange({});
    life_.reset();
    workers_.retire();
    if (process_) process_->terminate();
}

// --- The helper's launch, stop, restart and end ---

void InlineAssistService::start() {
    if (process_) return;
    const auto program = HelperBinaries::path("fieldwatch");
    if (!program) return;
    stopping_ = false;
    workers_.cancel(AssistWorkers::Slot::restart);
    const std::weak_ptr life(life_);
    WatcherProcess::Receivers receivers{
        .output =
            [life](std::uint64_t from, const std::vector<nlohmann::json>& events) {
                if (const auto service = life.lock()) service->received(from, events);
            },
        .ended =
            [life](std::uint64_t from) {
                if (const auto service = life.lock()) service->exited(from);
            },
    };
    try {
        process_ = WatcherProcess::launch(*program, std::move(receivers));
    } catch (const std::system_error&) {
        return;  // tried again when the settings are next applied
    }
    setRunning(true);
    toldAutomatic_.reset();
    syncAutomatic();
}

void InlineAssistService::stop() {
    stopping_ = true;
    workers_.cancel(AssistWorkers::Slot::restart);
    field_.onDemandText.reset();
    workers_.cancel(AssistWorkers::Slot::ghost);
    grammar_.stop();
    ghost_.hide();
    grammar_.hideCard();
    grammar_.hideIndicator();
    field_.context.reset();
    field_.copiedCheck.reset();
    send("QUIT");
    if (process_) process_->terminate();
    process_.reset();  // what it still says is dropped
    setRunning(false);
    toldAutomatic_.reset();
}

void InlineAssistService::restart() {
    stop();
    stopping_ = false;
    startLater(restartAfterStop);
}

void InlineAssistService::exited(std::uint64_t from) {
    if (!process_ || process_->serial() != from) return;
    process_.reset();
    setRunning(false);
    toldAutomatic_.reset();
    if (!stopping_) startLater(restartAfterExit);
}

void InlineAssistService::startLater(Clock::Duration delay) {
    workers_.replace(AssistWorkers::Slot::restart,
                     [this, &clock = clock_, life = workers_.life(), delay](std::stop_token stop) {
                         clock.sleepFor(delay, stop);
                         AssistWorkers::onMainIfLive(life, stop, [this] {
                             if (!stopping_) start();
                         });
                     });
}

void InlineAssistService::setRunning(bool running) {
    if (isRunning_ == running) return;
    isRunning_ = running;
    Q_EMIT changed();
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
        ghost_.accept();
    } else if (kind == "dismiss") {
        dismiss();
    } else if (kind == "replace_failed") {
        const auto reason = event.find("reason");
        grammar_.fixNotApplied(reason != event.end() && reason->is_string() ? reason->get<std::string>() : "");
    } else if (kind == "keystroke") {
        field_.copiedCheck.reset();
        grammar_.forgetSentFix();  // the user goes on: a late refusal brings no card back
        field_.typedSinceContext = true;
        clearAll();
    } else if (kind == "mouse") {
        ghost_.hide();
    } else if (kind == "context") {
        const auto context = WatcherContext::from(event);
        if (!context) return;
        if (context->pid == ownPid && !ownEditorFocused()) {
            clearAll();
        } else if (context->request && context->request->starts_with("fix-")) {
            grammar_.onFixContext(*context);
        } else if (context->request) {
            onDemand_.answer(*context);
        } else {
            onContext(*context);
        }
    }
}

void InlineAssistService::onContext(const WatcherContext& context) {
    if (field_.copiedCheck) {
        // The application whose selection is being copied reports its blank field meanwhile.
        const bool copying = clock_.now() < field_.copiedCheck->until && field_.copiedCheck->pid == context.pid;
        if (copying && text::isBlank(context.text)) return;
        field_.copiedCheck.reset();
    }
    if (field_.onDemandText) {
        if (*field_.onDemandText == context.text) {
            field_.context = context;  // an on-demand answer stays while the text is unchanged
            return;
        }
        field_.onDemandText.reset();
    }
    field_.context = context;
    ghost_.follow(context);
    grammar_.follow(context);
    workers_.cancel(AssistWorkers::Slot::ghost);
    if (context.text.empty() || context.cursor <= 0 || context.selLength > 0) {
        clearAll();
        return;
    }
    if (field_.typedSinceContext) {
        field_.typedSinceContext = false;
        if (ghost_.wanted()) ghost_.ask(context);
    }
    if (settings_.store().flag(SettingsKeys::enableGrammarFix)) grammar_.schedule(context);
}

void InlineAssistService::clearAll() {
    workers_.cancel(AssistWorkers::Slot::grammar);
    grammar_.hideIndicator();
    field_.onDemandText.reset();
    workers_.cancel(AssistWorkers::Slot::ghost);
    ghost_.hide();
    grammar_.hideCard();
    grammar_.hideIndicator();
}

void InlineAssistService::dismiss() {
    grammar_.rememberDismissed();
    clearAll();
}

void InlineAssistService::syncNativeState() {
    send(std::string("STATE:") + (ghost_.shown() ? "1" : "0") + ":" + (grammar_.hasIssue() ? "1" : "0"));
}

bool InlineAssistService::automatic() const {
    const SettingsStore& settings = settings_.store();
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

QWidget* InlineAssistService::ghostPanel() const { return ghostWindow_ ? ghostWindow_->panel() : nullptr; }
QWidget* InlineAssistService::cardPanel() const { return card_ ? card_->panel() : nullptr; }
QWidget* InlineAssistService::indicatorPanel() const { return indicator_ ? indicator_->panel() : nullptr; }

}  // namespace tolvex
