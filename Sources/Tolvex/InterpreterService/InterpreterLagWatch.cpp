// Ending a run gracefully, and the watch over how far the output runs behind the speaker.

#include <algorithm>
#include <memory>

#include "Concurrency/OnMain.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

using Service = InterpreterService;

constexpr std::chrono::seconds finishLimit{12};
constexpr std::chrono::milliseconds finishPoll{100};
constexpr std::size_t heardTimesKept = 400;
constexpr std::int64_t heardIdsAfterPruning = 200;
constexpr std::chrono::milliseconds lagWatchPeriod{250};
constexpr std::chrono::seconds caughtUpTime{2};

}  // namespace

void InterpreterService::finishAndStop() {
    if (!running() || status() != Status::listening) return stop();
    capture_.stop();
    InterpreterRun::cancel(tick_);
    intake_.finish();
    speech_->stop();
    setStatus(Status::finishing);
    const std::int64_t token = session();
    kickAsr();
    InterpreterRun::cancel(finishing_);
    finishing_ = run_.launch([this, token](std::stop_token stop) { waitToFinish(token, stop); });
}

// Polls until the heard speech is recognised and translated and the last sentence was asked to close once, or
// the time is up; a stop meanwhile leaves another run number behind, which ends the wait.
void InterpreterService::waitToFinish(std::int64_t token, std::stop_token stop) {
    enum class Next { wait, ask, end };
    const Clock::Date deadline = clock_.date() + finishLimit;
    bool asked = false;
    for (;;) {
        const auto next = run_.onMain(stop, [token, deadline, asked, &service = *this]() {
            if (service.session() != token || service.clock_.date() >= deadline) return Next::end;
            if (service.asrBusy() || !service.intake_.queue().empty() || service.llmBusy()) return Next::wait;
            if (asked) return Next::end;
            const auto& open = service.transcript().open;
            const bool unfinished = !open.empty() && !open.back().done;
            if (service.translation_.queue().empty() && service.translation_.localPending().empty() && !unfinished)
                return Next::end;
            return Next::ask;
        });
        if (!next) return;
        if (*next == Next::end) break;
        if (*next == Next::wait) {
            clock_.waitUntil(clock_.now() + finishPoll, stop);
            continue;
        }
        pumpLlm(true, stop);
        asked = true;
    }
    run_.onMain(stop, [token, &service = *this]() {
        if (service.session() == token) service.stop();
        return true;
    });
}

void InterpreterService::noteHeard(std::optional<Clock::Date> at) {
    if (!at) return;
    bool noted = false;
    for (const auto& sentence : sentences())
        if (sentence.done && sentenceHeardAt_.try_emplace(sentence.id, *at).second) noted = true;
    if (sentenceHeardAt_.size() > heardTimesKept) {
        const std::int64_t newest = sentenceHeardAt_.rbegin()->first;
        std::erase_if(sentenceHeardAt_,
                      [&](const auto& entry) { return entry.first <= newest - heardIdsAfterPruning; });
    }
    if (!noted || state_.settings().boolean("interpreterTtsEnabled")) return;
    const double seconds = std::chrono::duration<double>(clock_.date() - *at).count();
    setLag(std::max(seconds, 0.0));
    watchLagEnd();
    if (usedProvider() == "local" || state_.speechSource("interpreterAsrProvider") == SpeechSource::local)
        LocalCapacity::shared().recordInterpreterLag(*lag());
}

bool InterpreterService::caughtUp() const {
    return intake_.queue().empty() && !asrBusy() && translation_.queue().empty() && !llmBusy() &&
           translation_.localPending().empty() && !speech_->working() && !speech_->speaking();
}

void InterpreterService::watchLagEnd() {
    if (lagWatch_) return;
    lagWatch_ = run_.launch([this](std::stop_token stop) {
        // Shared with the main-queue jobs, which may outlive a cancelled wait.
        const auto caughtUpSince = std::make_shared<std::optional<Clock::Instant>>();
        bool ended = false;
        while (!ended && !stop.stop_requested()) {
            if (!clock_.waitUntil(clock_.now() + lagWatchPeriod, stop)) break;
            const auto over = run_.onMain(stop, [caughtUpSince, &service = *this]() {
                if (!service.lag()) return true;
                if (!service.caughtUp()) {
                    caughtUpSince->reset();
                    return false;
                }
                if (!*caughtUpSince) *caughtUpSince = service.clock_.now();
                if (service.clock_.now() - **caughtUpSince < caughtUpTime) return false;
                service.setLag(std::nullopt);
                return true;
            });
            ended = !over || *over;
        }
        // A cancelled watch was cleared by its canceller, which may have started the next one.
        if (stop.stop_requested()) return;
        run_.onMain(stop, [&service = *this]() {
            service.lagWatch_.reset();
            return true;
        });
    });
}

}  // namespace tolvex
