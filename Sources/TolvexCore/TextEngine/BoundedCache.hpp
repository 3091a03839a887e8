#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

namespace tolvex {

// Remembered answers keyed by text, at most `limit` of them: a new key beyond the limit drops the key stored first;
// storing a key again changes its value but not its place. Not synchronised: the owner guards it.
template <class Value>
class BoundedCache {
public:
    explicit BoundedCache(std::size_t limit) : limit_(limit) {}

    // The value stored under the key; nullptr when there is none.
    const Value* find(const std::string& key) const {
        const auto found = values_.find(key);
        return found != values_.end() ? &found->second : nullptr;
    }

    void store(const std::string& key, Value value) {
        if (!values_.insert_or_assign(key, std::move(value)).second) return;  // an existing key keeps its place
        order_.push_back(key);
        if (order_.size() <= limit_) return;
        values_.erase(order_.front());
        order_.pop_front();
    }

    std::size_t size() const { return values_.size(); }

private:
    std::size_t limit_;
    std::map<std::string, Value> values_;
    std::deque<std::string> order_;  // the keys in the order they were first stored
};

}  // namespace tolvex
