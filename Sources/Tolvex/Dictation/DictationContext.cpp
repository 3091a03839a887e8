/*
 * Keeps the state that the parts of a dictation share and owns its workers. Session and run
 * numbers let late results be recognised as stale, stop tokens end work early, and running and
 * retired tasks sit in one list until they are joined.
 */
#include "Dictation/DictationContext.hpp"

#include <utility>

#include "Concurrency/Errors.hpp"
#include "Localization/ModelError.hpp"

namespace tolvex {

DictationContext::DictationContext(const KitContext& ui, SettingsState& settings, ModelsState& models,
                                   RecordsState& records, ServiceLinks& links, const SharedData& shared,
                                   std::shared_ptr<MicrophoneCapture> recorder, Clock& clock)
    : ui(ui),
      settings(settings),
      models(models),
      records(records),
      links(links),
      shared(shared),
      recorder(std::move(recorder)),
      clock(clock),
      life_(this, [](DictationContext*) {}) {}

// Handles expire first, so a job that a worker still sends finds no part to touch during the join.
DictationContext::~DictationContext() {
    end();
    joinWorkers();
}

void DictationContext::endSession() {
    assign(session_, session_ + 1);
    sessionStop_.request_stop();
    // A stop source cannot be rearmed: tokens already given out stay stopped, and the next session
    // needs a fresh one.
    sessionStop_ = std::stop_source();
}

void DictationContext::spawn(std::function<void(std::stop_token stop)> work) {
    std::erase_if(workers_, [](const Task<void>& worker) { return worker.done(); });
    workers_.push_back(Task<void>::spawn([work = std::move(work)](std::stop_token stop) {
        try {
            work(stop);
        } catch (const CancellationError&) {
        }
    }));
}

void DictationContext::retire(Task<void>& task) {
    task.cancel();
    if (!task.done()) workers_.push_back(std::move(task));
    task = {};
}

void DictationContext::keep(Task<void> task) { workers_.push_back(std::move(task)); }

void DictationContext::joinWorkers() {
    // Stops are asked of all workers before the first join, so they wind down side by side.
    for (auto& worker : workers_) worker.cancel();
    workers_.clear();
}

std::string DictationContext::messageOf(const std::exception& error) {
    if (const auto* model = dynamic_cast<const ModelError*>(&error)) return model->message();
    return error.what();
}

}  // namespace tolvex
