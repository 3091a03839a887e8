/*
 * Keeps a request's ServicePrompt in the thread's TaskContext, where Scope puts it and current()
 * finds it, and writes it as JSON or as readable text.
 */
#include "LanguageModels/ServicePrompt.hpp"

#include <memory>
#include <ostream>
#include <utility>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

TaskContext withPrompt(ServicePrompt prompt) {
    // Starts from a copy of the current context, so the other values bound to this work stay in
    // force inside the scope.
    auto context = TaskContext::current();
    context.servicePrompt = std::make_shared<const ServicePrompt>(std::move(prompt));
    return context;
}

}  // namespace

nlohmann::json ServicePrompt::json() const {
    nlohmann::json object{{"prompt", prompt}};
    if (!terms.empty()) object["terms"] = terms;
    if (!wishes.empty()) object["wishes"] = wishes;
    if (marks) {
        object["marks"] = true;
        object["tail"] = tail;
    }
    return object;
}

std::optional<ServicePrompt> ServicePrompt::current() {
    // The local shared pointer keeps the prompt alive while it is copied out.
    const auto bound = TaskContext::current().servicePrompt;
    return bound ? std::optional<ServicePrompt>(*bound) : std::nullopt;
}

ServicePrompt::Scope::Scope(ServicePrompt prompt) : scope_(withPrompt(std::move(prompt))) {}

std::ostream& operator<<(std::ostream& out, const ServicePrompt& servicePrompt) {
    return FieldPrinter(out)("prompt", servicePrompt.prompt)("terms", servicePrompt.terms)(
               "wishes", servicePrompt.wishes)("marks", servicePrompt.marks)("tail", servicePrompt.tail)
        .done();
}

}  // namespace tolvex
