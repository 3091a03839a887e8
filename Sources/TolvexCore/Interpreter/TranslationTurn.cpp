/*
 * Limits the text and transcript that translation turns carry along, and words the message for a
 * turn without an answer. Text from a failed turn returns through heldBack(), which trims one
 * string, or requeue(), which drops whole entries, both under the same character limit. The
 * functions share no state; requeue() and keepRecentFinal() change the caller's object in place.
 */
#include "Interpreter/TranslationTurn.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>

#include "Interpreter/InterpreterTurns.hpp"
#include "Text/CJK.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::Interpreter {

// Counts and cuts by grapheme, so no character is split: of 3200 characters the first 200 go.
std::string heldBack(std::string_view text, std::string_view pending) {
    std::string joined = CJK::join({std::string(text), std::string(pending)});
    const std::size_t count = text::graphemeCount(joined);
    if (count <= maxWaitingCharacters) return joined;
    return joined.substr(text::graphemeByteOffset(joined, count - maxWaitingCharacters));
}

std::vector<std::string> requeue(std::vector<std::string>& queue, std::string text) {
    std::vector<std::string> dropped;
    if (text.empty()) return dropped;
    // The returned text goes ahead of what waits, which also makes it the first to be dropped:
    // 1000 characters put before entries of 1500 and 1200 make 3700, so it is dropped and 2700
    // remain.
    queue.insert(queue.begin(), std::move(text));
    const auto characters = [&queue] {
        std::size_t total = 0;
        for (const auto& entry : queue) total += text::graphemeCount(entry);
        return total;
    };
    // The last entry stays even when it alone exceeds the limit.
    while (queue.size() > 1 && characters() > maxWaitingCharacters) {
        dropped.push_back(std::move(queue.front()));
        queue.erase(queue.begin());
    }
    return dropped;
}

std::vector<InterpreterTurn> localContext(const InterpreterTranscript& transcript) {
    std::vector<InterpreterTurn> turns;
    const auto sentences = allSentences(transcript);
    // Walks from the newest sentence back and inserts at the front, which restores the order. Lost
    // sentences do not use up the limit.
    for (auto sentence = sentences.rbegin(); sentence != sentences.rend() && turns.size() < localContextSentences;
         ++sentence)
        if (!sentence->lost) turns.insert(turns.begin(), {sentence->source, sentence->translation});
    return turns;
}

void keepRecentFinal(InterpreterTranscript& transcript) {
    auto& final = transcript.final;
    // Without this test, a shorter list would put the end of the erased range before its
    // beginning.
    if (final.size() > maxFinalSentences)
        final.erase(final.begin(), final.end() - static_cast<std::ptrdiff_t>(maxFinalSentences));
}

std::vector<UntranslatedIssue> untranslatedIssues(const std::optional<InterpreterReply>& reply,
                                                  std::string_view targetCode) {
    std::vector<UntranslatedIssue> issues;
    if (!reply) return issues;
    for (const auto& sentence : reply->sentences) {
        if (const auto issue = Prompts::untranslatedIssue(sentence.translation, targetCode)) issues.push_back(*issue);
    }
    return issues;
}

UiText missingAnswerText(const MissingAnswer& missing, Clock::Instant now) {
    // The model road waits 12 seconds, but the text names the local road's 30 on both: the user sees one limit.
    if (missing.timedOut) return {"interp.modelSlow", {{"seconds", "30"}}};
    if (!missing.failureText.empty()) return {"interp.localFailed", {{"error", missing.failureText}}};
    if (missing.rateLimitedTill) {
        // 2.1 seconds left show as 3; a moment already past gives a negative value, raised to 1.
        const double left = std::chrono::duration<double>(*missing.rateLimitedTill - now).count();
        const auto seconds = std::max<long long>(1, static_cast<long long>(std::ceil(left)));
        return {"assist.rateLimited", {{"seconds", std::to_string(seconds)}}};
    }
    return {"interp.modelFailed", {}};
}

std::ostream& operator<<(std::ostream& out, const UiText& uiText) {
    return FieldPrinter(out)("key", uiText.key)("params", uiText.params).done();
}

}  // namespace tolvex::Interpreter
