/*
 * Carries a wait notice in the thread's TaskContext: Scope installs a copy of the current context
 * with the notice added, and tell calls the notice it finds there.
 */
#include "LanguageModels/ProviderWait.hpp"

#include <memory>
#include <utility>

namespace tolvex {

namespace {

TaskContext withNotice(ProviderWait::Notice notice) {
    auto context = TaskContext::current();
    context.providerWait = std::make_shared<const ProviderWait::Notice>(std::move(notice));
    return context;
}

}  // namespace

void ProviderWait::tell(double seconds) {
    if (const auto notice = TaskContext::current().providerWait) (*notice)(seconds);
}

ProviderWait::Scope::Scope(Notice notice) : scope_(withNotice(std::move(notice))) {}

}  // namespace tolvex
