#include "LanguageModels/ModelClient.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "Net/NetworkErrors.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/SmartChunker.hpp"

namespace tolvex {

namespace {

constexpr double charsPerToken = 2.5;
constexpr int minimumAnswerTokens = 256;
constexpr int maximumAnswerTokens = 8192;

int percentage(std::size_t done, std::size_t total) {
    return static_cast<int>(std::lround(static_cast<double>(done) / static_cast<double>(total) * 100));
}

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

std::string withoutReasoning(std::string_view answer) {
    using text::Regex;
    using text::RegexOption;
    static const Regex thinkBlock(R"(<think[\s\S]*?</think>)", RegexOption::caseInsensitive);
    static const Regex thoughtBlock(R"(<thought[\s\S]*?</thought>)", RegexOption::caseInsensitive);
    static const Regex upToLastClose(R"(^[\s\S]*</think>)", RegexOption::caseInsensitive);
    static const Regex opening(R"(<think|<thought)", RegexOption::caseInsensitive);
    const std::string rest =
        upToLastClose.replaceAll(thoughtBlock.replaceAll(thinkBlock.replaceAll(answer, ""), ""), "");
    // Reasoning that never closed (a model that hit its limit while thinking) holds no answer at all.
    if (opening.search(rest)) return {};
    return text::trimmed(rest);
}

std::string uncutText(const ModelAnswer& answer) {
    if (answer.truncated) throw ModelError::keyed("err.cutOff");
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

}  // namespace tolvex
