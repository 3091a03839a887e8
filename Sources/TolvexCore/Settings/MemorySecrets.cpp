#include "Settings/MemorySecrets.hpp"

namespace tolvex {

MemorySecrets::MemorySecrets(Secrets initial) : values_(std::move(initial)) {}

std::optional<Secrets> MemorySecrets::all() {
    std::lock_guard guard(lock_);
    if (locked_) return std::nullopt;
    return values_;
}

bool MemorySecrets::set(const std::string& value, const std::string& name) {
    std::lock_guard guard(lock_);
    if (refuse_ || locked_) return false;
    values_[name] = value;
    return true;
}

bool MemorySecrets::remove(const std::string& name) {
    std::lock_guard guard(lock_);
    if (refuse_ || locked_) return false;
    values_.erase(name);
    return true;
}

bool MemorySecrets::removeAll() {
    std::lock_guard guard(lock_);
    if (refuse_ || locked_) return false;
    values_.clear();
    return true;
}

SecretLookup MemorySecrets::lookup(const std::string& name) {
    std::lock_guard guard(lock_);
    if (locked_) return SecretLookup::unreachable();
    auto found = values_.find(name);
    return found == values_.end() ? SecretLookup::none() : SecretLookup::found(found->second);
}

void MemorySecrets::setRefuse(bool refuse) {
    std::lock_guard guard(lock_);
    refuse_ = refuse;
}

void MemorySecrets::setLocked(bool locked) {
    std::lock_guard guard(lock_);
    locked_ = locked;
}

Secrets MemorySecrets::stored() const {
    std::lock_guard guard(lock_);
    return values_;
}

}  // namespace tolvex
