#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "TextEngine/LanguageRecognizer.hpp"

namespace tolvex::test {

// A language recogniser with canned hypotheses per text, most likely first; a text without any reads as nothing.
// A call constrained to codes gives the first canned hypothesis among them; hypotheses() gives the whole list.
// It counts its calls of either kind.
class FakeLanguageRecognizer final : public LanguageRecognizer {
public:
    using Hypotheses = std::vector<LanguageHypothesis>;

    explicit FakeLanguageRecognizer(std::map<std::string, Hypotheses> canned = {}) : canned_(std::move(canned)) {}

    std::optional<LanguageHypothesis> bestHypothesis(std::string_view text,
                                                     const std::vector<std::string>& codes) const override {
        const std::lock_guard lock(mutex_);
        ++calls_;
        lastCodes_ = codes;
        const auto found = canned_.find(std::string(text));
        if (found == canned_.end()) return std::nullopt;
        for (const auto& hypothesis : found->second)
            if (codes.empty() || std::ranges::find(codes, hypothesis.code) != codes.end()) return hypothesis;
        return std::nullopt;
    }

    std::vector<LanguageHypothesis> hypotheses(std::string_view text) const override {
        const std::lock_guard lock(mutex_);
        ++calls_;
        const auto found = canned_.find(std::string(text));
        return found == canned_.end() ? Hypotheses{} : found->second;
    }

    int calls() const {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

    std::vector<std::string> lastCodes() const {
        const std::lock_guard lock(mutex_);
        return lastCodes_;
    }

private:
    std::map<std::string, Hypotheses> canned_;
    mutable std::mutex mutex_;
    mutable int calls_ = 0;
    mutable std::vector<std::string> lastCodes_;
};

}  // namespace tolvex::test
