#include "LanguageModels/ModelClient.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "LanguageModels/SmartChunker.hpp"
#include "Net/NetworkErrors.hpp"
#include "Text/CodePoints.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

constexpr double charsPerToken = 2.5;
constexpr int minimumAnswerTokens = 256;
constexpr int maximumAnswerTokens = 8192;

int percentage(std::size_t done, std::size_t total) {
    return static_cast<int>(std::lround(static_cast<double>(done) / static_cast<double>(total) * 100));
}

// The reasoningNotations of reasoning: the tag that opens a block and the one that ends it, in lower case.
struct ReasoningNotation {
    std::string_view opening;
    std::string_view closing;
};

constexpr std::array<ReasoningNotation, 5> reasoningNotations{{
    {"<think>", "</think>"},
    {"<thinking>", "</thinking>"},
    {"<thought>", "</thought>"},
    {"[think]", "[/think]"},
    // Models that cannot turn reasoning off answer in channels: analysis first, then the final one.
    {"<|channel|>", "<|channel|>final<|message|>"},
}};

std::string asciiLowercased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::size_t tagCount(std::string_view text, std::string_view tag) {
    std::size_t count = 0;
    for (auto at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + tag.size())) ++count;
    return count;
}

std::size_t whitespaceEnd(std::string_view text, std::size_t from) {
    while (from < text.size()) {
        const auto point = text::codePointAt(text, from);
        if (!text::isWhitespace(point.value)) break;
        from += point.length;
    }
    return from;
}

// Where reasoning ends in an answer, told from the text that was sent. Reasoning is what the model puts before its
// answer: blocks that the answer opens with, or a block whose opening the chat template put into the prompt, so
// that the answer starts inside it and holds a closing tag before any opening one. The answer may also repeat tags
// of the sent text as the user's own words, and those follow the reasoning: a tag counts as reasoning only while
// the rest of the answer holds more of it than the sent text does. Tags are compared in any letter case. Each
// character is looked at a bounded number of times, however many tags the answer holds.
class ReasoningTags {
public:
    ReasoningTags(std::string_view answer, std::string_view sent)
        : answer_(asciiLowercased(answer)), sent_(asciiLowercased(sent)) {}

    // The end of a leading block whose opening was in the prompt; 0 when there is none.
    std::size_t templateOpenedEnd() const {
        const std::size_t start = whitespaceEnd(answer_, 0);
        if (std::ranges::any_of(reasoningNotations,
                                [&](const ReasoningNotation& notation) { return opensAt(notation, start); }))
            return 0;
        std::size_t end = std::string_view::npos;
        for (const auto& notation : reasoningNotations) {
            const auto closing = answer_.find(notation.closing);
            if (closing == std::string::npos || answer_.find(notation.opening) < closing) continue;
            if (tagCount(answer_, notation.closing) <= tagCount(sent_, notation.closing)) continue;
            end = std::min(end, closing + notation.closing.size());
        }
        return end == std::string_view::npos ? 0 : end;
    }

    // For a reasoning block that opens at `start`: where it ends, npos when it never closes. None when no block
    // opens there, or when its opening tag may be the user's.
    std::optional<std::size_t> blockAt(std::size_t start) {
        for (std::size_t index = 0; index < reasoningNotations.size(); ++index) {
            const auto& notation = reasoningNotations[index];
            if (!opensAt(notation, start)) continue;
            if (!openings_[index]) {  // counted once, when first needed
                openings_[index] = tagCount(std::string_view(answer_).substr(consumed_), notation.opening);
                sentOpenings_[index] = tagCount(sent_, notation.opening);
            }
            if (*openings_[index] <= sentOpenings_[index]) return std::nullopt;
            const auto closing = answer_.find(notation.closing, start);
            return closing == std::string::npos ? closing : closing + notation.closing.size();
        }
        return std::nullopt;
    }

    // For a block of a tag of any name that opens at `start` ("<plan>…</plan>"): where it ends. None when no such
    // block opens there, when the sent text holds that tag (the user's own markup), or when nothing follows the
    // block (the answer itself is wrapped in it).
    std::optional<std::size_t> namedBlockAt(std::size_t start) const {
        const auto name = tagNameAt(start);
        if (!name) return std::nullopt;
        const std::string opening = "<" + *name + ">";
        const std::string closing = "</" + *name + ">";
        if (sent_.find(opening) != std::string::npos || sent_.find(closing) != std::string::npos) return std::nullopt;
        const auto found = answer_.find(closing, start + opening.size());
        if (found == std::string::npos) return std::nullopt;
        const std::size_t end = found + closing.size();
        if (whitespaceEnd(answer_, end) == answer_.size()) return std::nullopt;
        return end;
    }

    // For a paragraph labelled "Thinking:" or "Reasoning:" at `start`: where the "Answer:" label that ends it ends.
    // The label must open a later line. None without such a label, or when the sent text uses the same label.
    std::optional<std::size_t> labelledAt(std::size_t start) const {
        static constexpr std::array<std::string_view, 2> labels{"thinking:", "reasoning:"};
        static constexpr std::string_view answerLabel = "answer:";
        const auto label = std::ranges::find_if(
            labels, [&](std::string_view name) { return answer_.compare(start, name.size(), name) == 0; });
        if (label == labels.end() || sent_.find(*label) != std::string::npos) return std::nullopt;
        for (auto at = answer_.find(answerLabel, start); at != std::string::npos;
             at = answer_.find(answerLabel, at + answerLabel.size())) {
            const auto lineStart = answer_.find_last_not_of(" \t", at - 1);  // the label follows `start`
            if (lineStart > start && answer_[lineStart] == '\n') return at + answerLabel.size();
        }
        return std::nullopt;
    }

    // Takes the answer up to `end` for reasoning: the openings in it leave the counts of the rest.
    void consume(std::size_t end) {
        const std::string_view removed = std::string_view(answer_).substr(consumed_, end - consumed_);
        for (std::size_t index = 0; index < reasoningNotations.size(); ++index)
            if (openings_[index]) *openings_[index] -= tagCount(removed, reasoningNotations[index].opening);
        consumed_ = end;
    }

private:
    // The lower-case name of a plain opening tag at `start` ("<name>", no attributes).
    std::optional<std::string> tagNameAt(std::size_t start) const {
        if (start >= answer_.size() || answer_[start] != '<') return std::nullopt;
        std::size_t end = start + 1;
        const auto isNameCharacter = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        };
        if (end >= answer_.size() || answer_[end] < 'a' || answer_[end] > 'z') return std::nullopt;
        while (end < answer_.size() && isNameCharacter(answer_[end])) ++end;
        if (end >= answer_.size() || answer_[end] != '>') return std::nullopt;
        return answer_.substr(start + 1, end - start - 1);
    }

    bool opensAt(const ReasoningNotation& notation, std::size_t start) const {
        return answer_.compare(start, notation.opening.size(), notation.opening) == 0;
    }

    std::string answer_;
    std::string sent_;
    std::size_t consumed_ = 0;
    std::array<std::optional<std::size_t>, reasoningNotations.size()> openings_{};  // in the answer after consumed_
    std::array<std::size_t, reasoningNotations.size()> sentOpenings_{};
};

}  // namespace

ModelAnswer ModelClient::chatAnswer(const std::string& system, const std::string& user, std::optional<int> maxTokens,
                                    double temperature, RequestPriority priority, std::stop_token stop) {
    return {chatCompletion(system, user, {}, maxTokens, temperature, priority, std::move(stop)), false};
}

bool isTransient(const std::exception& error) {
    static const text::Regex retryableStatus(R"(\((429|500|502|503|504|529)\))");
    if (dynamic_cast<const CancellationError*>(&error)) return false;
    if (retryableStatus.search(error.what())) return true;
    if (const auto* transfer = dynamic_cast<const TransferFailure*>(&error))
        return transfer->urlError() == UrlError::networkConnectionLost;
    if (const auto* model = dynamic_cast<const ModelError*>(&error)) return model->transient();
    return false;
}

int translationAnswerTokens(std::string_view text) {
    const auto units = static_cast<double>(text::utf16Length(text));
    return std::min(static_cast<int>(units * 0.8) + minimumAnswerTokens, maximumAnswerTokens);
}

ModelError cutOffError(std::string_view text) {
    return ModelError::keyed(translationAnswerTokens(text) >= maximumAnswerTokens ? "err.cutOff" : "err.answerCutOff");
}

std::string withoutReasoning(std::string_view answer, std::string_view sent) {
    ReasoningTags tags(answer, sent);
    std::size_t start = tags.templateOpenedEnd();
    tags.consume(start);
    // One block after another: a model may close its reasoning and open it again before answering.
    for (;;) {
        start = whitespaceEnd(answer, start);
        auto block = tags.blockAt(start);
        if (!block) block = tags.namedBlockAt(start);
        if (!block) block = tags.labelledAt(start);
        if (!block) break;
        if (*block == std::string_view::npos) return {};  // reasoning that never closed holds no answer at all
        tags.consume(*block);
        start = *block;
    }
    return text::trimmed(answer.substr(start));
}

std::string uncutText(const ModelAnswer& answer) {
    if (answer.truncated) throw ModelError::keyed("err.answerCutOff");
    return answer.text;
}

std::string translateInChunks(std::string_view text, int maxTokens, const ProgressHandler& onProgress,
                              const DeltaHandler& onDelta,
                              const std::function<std::string(const std::string&)>& chunk) {
    const auto parts = SmartChunker(maxTokens, charsPerToken).parts(text);
    if (parts.empty()) return SmartChunker::join({}, parts);
    const auto report = [&](std::size_t number, int percent) {
        if (onProgress)
            onProgress({static_cast<int>(number), static_cast<int>(parts.size()), percent, parts[number - 1].text});
    };
    std::vector<std::string> answers;
    report(1, 0);
    for (std::size_t number = 1; number <= parts.size(); ++number) {
        const auto& part = parts[number - 1];
        answers.push_back(chunk(part.text));
        const int percent = percentage(number, parts.size());
        report(number, percent);
        if (number == parts.size()) break;
        report(number + 1, percent);
        if (onDelta) onDelta(part.separator.find('\n') != std::string::npos ? "\n\n" : " ");
    }
    return SmartChunker::join(answers, parts);
}

std::vector<SmartChunker::Part> halves(std::string_view text) {
    const auto units = static_cast<double>(text::utf16Length(text));
    const double halfTokens = std::ceil(units / charsPerToken * 0.5);
    return SmartChunker(static_cast<int>(std::max(1.0, halfTokens + 1)), charsPerToken).parts(text);
}

std::ostream& operator<<(std::ostream& out, const ModelAnswer& modelAnswer) {
    return FieldPrinter(out)("text", modelAnswer.text)("truncated", modelAnswer.truncated).done();
}

std::ostream& operator<<(std::ostream& out, const ConnectionResult& connectionResult) {
    return FieldPrinter(out)("success", connectionResult.success)("error", connectionResult.error).done();
}

std::ostream& operator<<(std::ostream& out, const ModelInfo& modelInfo) {
    return FieldPrinter(out)("name", modelInfo.name)("model", modelInfo.model)("size", modelInfo.size).done();
}

}  // namespace tolvex
