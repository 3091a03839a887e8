/*
 * Keeps one process-wide address and pass behind a lock, and turns the feature and attempt bound
 * to the current task context into request headers. Each Scope copies the current TaskContext,
 * changes its own fields and binds the copy, so a feature scope and a try scope can nest without
 * erasing each other. tags reads the bound attempt back when the caller passes none. Until set has
 * run, url and pass are empty and isReady and isModelAPI answer false.
 */
#include "Cloud/CloudAccess.hpp"

#include <algorithm>
#include <mutex>
#include <ostream>
#include <utility>

#include "Net/UrlParts.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

namespace {

constexpr std::string_view builtInNoPass =
    "This computer has no access to the Tolvex cloud. Sign in to your Tolvex account to use cloud models.";

// The lock guards the other three fields. Readers return copies, so nothing refers to a field once
// the lock is released.
struct Holder {
    std::mutex lock;
    std::string address;
    std::string key;
    std::map<std::string, std::string> texts;
};

Holder& holder() {
    static Holder instance;
    return instance;
}

TaskContext withFeature(ModelFeature feature) {
    auto context = TaskContext::current();
    context.feature = std::string(rawValue(feature));
    return context;
}

TaskContext withTry(RequestTry attempt) {
    auto context = TaskContext::current();
    context.tryNumber = attempt.n;
    context.tryCount = attempt.of;
    return context;
}

}  // namespace

std::string_view rawValue(ModelFeature feature) {
    switch (feature) {
        case ModelFeature::interpreter:
            return "interpreter";
        case ModelFeature::translate:
            return "translate";
        case ModelFeature::assist:
            return "assist";
        case ModelFeature::dictation:
            return "dictation";
        case ModelFeature::interpreterExtra:
            return "interpreter-extra";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new feature has no text.
    return "interpreter";
}

namespace ModelFeatures {

std::optional<ModelFeature> fromRawValue(std::string_view raw) { return caseWithRawValue(allCases, raw); }

std::optional<ModelFeature> current() {
    const auto feature = TaskContext::current().feature;
    return feature ? fromRawValue(*feature) : std::nullopt;
}

Scope::Scope(ModelFeature feature) : scope_(withFeature(feature)) {}

}  // namespace ModelFeatures

// The upper bound is raised to 1 first because std::clamp needs a low bound that is not above the
// high one: (5, 3) becomes 3/3 and (0, 0) becomes 1/1.
RequestTry::RequestTry(int n, int of) : n(std::clamp(n, 1, std::max(of, 1))), of(std::max(of, 1)) {}

std::string RequestTry::header() const { return std::to_string(n) + "/" + std::to_string(of); }

std::optional<RequestTry> RequestTry::current() {
    const auto context = TaskContext::current();
    // A count of zero or less means that no attempt is bound; a bound one has passed the
    // constructor, so its count is at least 1.
    if (context.tryCount <= 0) return std::nullopt;
    return RequestTry(context.tryNumber, context.tryCount);
}

std::string RequestTry::headerValue() { return current().value_or(RequestTry(1, 1)).header(); }

RequestTry::Scope::Scope(RequestTry attempt) : scope_(withTry(attempt)) {}

void CloudAccess::set(std::string_view service, const std::optional<std::string>& pass) {
    // Joined before the lock is taken, so that readers wait only for the two assignments.
    std::string address = joinedAddress(service, "/model/v1");
    auto& state = holder();
    std::lock_guard lock(state.lock);
    state.address = std::move(address);
    state.key = pass.value_or("");
}

std::string CloudAccess::url() {
    auto& state = holder();
    std::lock_guard lock(state.lock);
    return state.address;
}

std::string CloudAccess::pass() {
    auto& state = holder();
    std::lock_guard lock(state.lock);
    return state.key;
}

bool CloudAccess::isReady() { return !pass().empty(); }

std::string CloudAccess::noPassMessage() {
    auto& state = holder();
    std::lock_guard lock(state.lock);
    const auto text = state.texts.find("no_pass");
    return text != state.texts.end() ? text->second : std::string(builtInNoPass);
}

void CloudAccess::setMessages(std::map<std::string, std::string> texts) {
    auto& state = holder();
    std::lock_guard lock(state.lock);
    state.texts = std::move(texts);
}

bool CloudAccess::isModelAPI(std::string_view address) {
    const auto base = url();
    // The empty check is needed because every text starts with an empty one.
    return !base.empty() && address.starts_with(base);
}

HttpHeaders CloudAccess::tags(ModelFeature feature, const std::optional<RequestTry>& attempt) {
    return {{std::string(featureHeader), std::string(rawValue(feature))},
            {std::string(tryHeader), attempt ? attempt->header() : RequestTry::headerValue()}};
}

std::ostream& operator<<(std::ostream& out, const RequestTry& requestTry) {
    return FieldPrinter(out)("n", requestTry.n)("of", requestTry.of).done();
}

}  // namespace tolvex
