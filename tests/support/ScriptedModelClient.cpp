/*
 * Plays scripted outcomes to callers of the model client. The translation and chat requests go
 * through play(), which records the call, waits at the gate and takes the next queued reply;
 * testConnection() and models() record theirs and return the preset result, whatever the state of
 * gate and queue. One mutex guards the changing state, and one condition variable signals both the
 * gate's opening and a new waiter. Since recording comes before the wait, calls() already shows a
 * request that is still held.
 */
#include "support/ScriptedModelClient.hpp"

#include <ostream>

#include "Concurrency/Errors.hpp"
#include "Concurrency/TaskContext.hpp"

namespace tolvex::test {

namespace {

ScriptedModelClient::Call callOf(ScriptedModelClient::Operation operation) {
    ScriptedModelClient::Call call;
    call.operation = operation;
    return call;
}

ScriptedModelClient::Call chatCall(ScriptedModelClient::Operation operation, const std::string& system,
                                   const std::string& user, std::optional<int> maxTokens, double temperature,
                                   RequestPriority priority) {
    auto call = callOf(operation);
    call.system = system;
    call.user = user;
    call.maxTokens = maxTokens;
    call.temperature = temperature;
    call.priority = priority;
    return call;
}

}  // namespace

void ScriptedModelClient::enqueue(std::vector<Reply> replies) {
    const std::lock_guard lock(mutex_);
    // Appended behind replies not yet taken, so a script can grow while requests run.
    for (auto& reply : replies) replies_.push_back(std::move(reply));
}

void ScriptedModelClient::closeGate() {
    const std::lock_guard lock(mutex_);
    // Holds only requests that reach the gate from now on. No waiter needs waking, as closing
    // fulfils no one's condition.
    gateOpen_ = false;
}

void ScriptedModelClient::openGate() {
    {
        const std::lock_guard lock(mutex_);
        gateOpen_ = true;
    }
    changed_.notify_all();
}

bool ScriptedModelClient::waitForWaiting(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // With the gate open, play() raises and lowers the count without letting go of the lock, so
    // only requests really held are seen here.
    return changed_.wait_for(lock, timeout, [&] { return waiting_ >= count; });
}

std::vector<ScriptedModelClient::Call> ScriptedModelClient::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

void ScriptedModelClient::setConnection(ConnectionResult result) {
    const std::lock_guard lock(mutex_);
    connection_ = std::move(result);
}

void ScriptedModelClient::setModels(ModelList list) {
    const std::lock_guard lock(mutex_);
    models_ = std::move(list);
}

void ScriptedModelClient::record(Call call) {
    // Overwrites whatever the caller put in these two fields with the values current during the
    // request.
    call.feature = TaskContext::current().feature;
    call.servicePrompt = ServicePrompt::current();
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

ModelAnswer ScriptedModelClient::play(Call call, std::stop_token stop) {
    // Copied before the call is moved away, because withoutReasoning() needs the text that was
    // sent.
    const std::string sent = call.user;
    record(std::move(call));
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    // False only when a stop was requested and the gate is still closed; once the gate is open,
    // even a stopped request gets its reply.
    const bool opened = changed_.wait(lock, stop, [&] { return gateOpen_; });
    --waiting_;
    // Thrown before the queue is touched, so a cancelled request uses up no reply: with A and B
    // queued and the first request cancelled at the gate, the next one gets A.
    if (!opened) throw CancellationError();
    if (replies_.empty()) return {withoutReasoning(defaultAnswer_, sent), false};
    // Replies go out in the order requests pass the gate, which for several held at once may
    // differ from the order in calls().
    Reply reply = std::move(replies_.front());
    // Removed before a possible throw, so a scripted error strikes one request and the next moves
    // on.
    replies_.pop_front();
    if (reply.error) std::rethrow_exception(reply.error);
    return {withoutReasoning(reply.text, sent), reply.truncated};
}

std::string ScriptedModelClient::translate(const TranslationRequest& request, const ProgressHandler& onProgress,
                                           const DeltaHandler& onDelta, std::stop_token stop) {
    auto call = callOf(Operation::translate);
    call.user = request.text;
    call.translation = request;
    // An error or cancellation leaves from here, before either handler has been called.
    std::string text = play(std::move(call), stop).text;
    if (onProgress) onProgress({1, 1, 100, request.text});
    if (onDelta) onDelta(text);
    return text;
}

std::string ScriptedModelClient::chatCompletion(const std::string& system, const std::string& user,
                                                const DeltaHandler& onDelta, std::optional<int> maxTokens,
                                                double temperature, RequestPriority priority, std::stop_token stop) {
    std::string text =
        play(chatCall(Operation::chatCompletion, system, user, maxTokens, temperature, priority), stop).text;
    // The whole text comes as a single delta, equal to the returned value.
    if (onDelta) onDelta(text);
    return text;
}

ModelAnswer ScriptedModelClient::chatAnswer(const std::string& system, const std::string& user,
                                            std::optional<int> maxTokens, double temperature, RequestPriority priority,
                                            std::stop_token stop) {
    return play(chatCall(Operation::chatAnswer, system, user, maxTokens, temperature, priority), stop);
}

ConnectionResult ScriptedModelClient::testConnection(const std::optional<std::string>&,
                                                     const std::optional<std::string>&, std::stop_token) {
    record(callOf(Operation::testConnection));
    // Locked only after record() has returned, since that takes the same non-recursive mutex.
    const std::lock_guard lock(mutex_);
    return connection_;
}

ModelList ScriptedModelClient::models(const std::optional<std::string>&, const std::optional<std::string>&,
                                      std::stop_token) {
    record(callOf(Operation::models));
    const std::lock_guard lock(mutex_);
    return models_;
}

std::ostream& operator<<(std::ostream& out, ScriptedModelClient::Operation operation) {
    switch (operation) {
        case ScriptedModelClient::Operation::translate:
            return out << "translate";
        case ScriptedModelClient::Operation::chatCompletion:
            return out << "chatCompletion";
        case ScriptedModelClient::Operation::chatAnswer:
            return out << "chatAnswer";
        case ScriptedModelClient::Operation::testConnection:
            return out << "testConnection";
        case ScriptedModelClient::Operation::models:
            return out << "models";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new operation is not handled above.
    return out << "ScriptedModelClient::Operation " << int(operation);
}

}  // namespace tolvex::test
