/*
 * Has a model correct a text, accepts the answer only when it passes as a correction of that same
 * text, and remembers the outcome. proofread() does the work: it looks in the cache, asks through
 * the shared guard, judges the answer and stores the verdict. proofreadAtCursor() adds a check on
 * the word being typed, and proofreadLines() feeds it one line at a time through fixLines(). The
 * cache and the refusal count share lock_, which is not held during a request, so two threads may
 * ask about the same text at once. A cached none means "correct"; a missing entry means "not
 * known".
 */
#include "TextEngine/Assist/AssistProofreading.hpp"

#include <algorithm>

#include "App/DebugLog.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Assist/AssistRequests.hpp"
#include "TextEngine/GhostSuggestion.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

// Keys of checks made while the last word is still being typed.
constexpr std::string_view typingPrefix = "typing:";
// The floor of the answer limit; it decides for texts of fewer than 200 graphemes.
constexpr int leastProofreadTokens = 400;

}  // namespace

// proofread() appends the language rule for the text to this and sends the text itself, in tags,
// as the user message.
const std::string_view AssistProofreading::prompt =
    "You are a careful proofreader. Check every word and every clause of the user's text and fix only real "
    "mistakes: spelling and typos in each word, grammar, agreement, punctuation (in particular missing commas "
    "between clauses, after greetings and around a repeated Russian \"и … и …\") and capital letters at the start "
    "of sentences.\n"
    "Examples:\n"
    "\"привет как дела\" → \"Привет, как дела\"\n"
    "\"я незнаю что ему ответить\" → \"Я не знаю, что ему ответить\"\n"
    "\"мы купили и хлеб и молоко\" → \"Мы купили и хлеб, и молоко\"\n"
    "\"я думаю що це гарна ідея\" → \"Я думаю, що це гарна ідея\"\n"
    "\"nie wiem czy przyjde jutro\" → \"Nie wiem, czy przyjdę jutro\"\n"
    "\"i recieve it yesterday\" → \"I received it yesterday\"\n"
    "Rules:\n"
    "- Keep the author's wording, word order, language, tone, slang and emoji. Do not rephrase, shorten, translate "
    "or answer the text.\n"
    "- The text may mix languages (such as Russian with English words, product or brand names). Check every word in "
    "its own language and keep it in the language and alphabet it is written in; never translate, transliterate or "
    "swap words between languages.\n"
    "- Do not add quotation marks, emphasis or any other stylistic change.\n"
    "- The text may be an unfinished message: do not add a final period; add \"?\" only to a sentence that is "
    "clearly a question.\n"
    "- Return ONLY the corrected text, without quotes, tags or comments. If there are no mistakes, return the text "
    "exactly as it is.";

AssistProofreading::AssistProofreading(AssistRequests& requests, Translator& translator,
                                       const LanguageRecognizer& recognizer)
    : requests_(requests), translator_(translator), recognizer_(recognizer) {}

std::int64_t AssistProofreading::refusals() const {
    const std::lock_guard held(lock_);
    return refusals_;
}

// Uses the key that proofread() forms for a finished text: trimmed and without the typing prefix.
// The entry also spares checks made while a last word is being typed.
void AssistProofreading::markCorrect(std::string_view text) {
    const std::lock_guard held(lock_);
    cache_.store(text::trimmed(text), std::nullopt);
}

// The outer optional says whether the text is known, the inner one holds its correction, or none
// when it is correct.
std::optional<std::optional<std::string>> AssistProofreading::cached(const std::string& key) const {
    const std::lock_guard held(lock_);
    const auto* found = cache_.find(key);
    if (!found) return std::nullopt;
    // Copied while the lock is held, because another thread's store could invalidate the pointer
    // into the cache.
    return *found;
}

std::optional<std::string> AssistProofreading::proofread(std::string_view text, std::string_view unfinishedWord,
                                                         RequestPriority priority, bool fresh,
                                                         const std::optional<std::string>& provider,
                                                         std::stop_token stop) {
    const std::string chosen = provider.value_or(translator_.assistProvider());
    const std::string checked = text::trimmed(text);
    const bool typing = !unfinishedWord.empty();
    // Keeps the two kinds of verdict apart: one reached while the model was told to leave the last
    // word alone does not hold for the finished text.
    const std::string key = typing ? std::string(typingPrefix) + checked : checked;
    // `fresh` skips only the reading; the new verdict is still stored below.
    if (!fresh) {
        if (auto known = cached(key)) return *known;
        // Known correct without the word being typed: not worth asking while that word grows.
        const auto whole = typing ? cached(checked) : std::nullopt;
        // Only "correct" is taken over from the finished text. A known correction is not, as it
        // was made without the request to keep the last word.
        if (whole && !*whole) return std::nullopt;
    }
    // Comes after the cache, so known verdicts are still given when the local model does not
    // follow instructions.
    if (chosen == "local" && !translator_.local().isInstruct()) return std::nullopt;

    const TextLanguage::Names& names = translator_.prompts().languageNames;
    const std::string system = std::string(prompt) + TextLanguage::rule(checked, names, recognizer_);
    std::string user = "<text>" + checked + "</text>";
    if (typing)
        user += "\nThe last word \"" + std::string(unfinishedWord) +
                "\" may still be being typed: keep it exactly as written, and do not end the text before it.";
    // Twice the grapheme count, so 300 graphemes allow 600 tokens, while 50 get the floor of 400.
    const int tokens = std::max(leastProofreadTokens, 2 * static_cast<int>(text::graphemeCount(text)));
    const auto answer = requests_.guarded(
        chosen,
        [&] { return uncutText(translator_.client(chosen).chatAnswer(system, user, tokens, 0, priority, stop)); },
        stop);
    // Nothing is stored for a failed request, so the next check of this text asks again.
    if (!answer) return std::nullopt;

    ProofreadVerdict verdict = TextAssist::normalizeCorrection(text, *answer);
    // Only a correction carries new text to compare; the other verdicts go on as they are.
    if (verdict.kind == ProofreadVerdict::Kind::corrected) {
        if (TextAssist::changesScript(checked, verdict.text))
            verdict = ProofreadVerdict::refused("the answer is written in another alphabet");
        else if (TextAssist::changesLanguage(checked, verdict.text, TextLanguage::codesOf(names), recognizer_))
            verdict = ProofreadVerdict::refused("the answer is in another language");
    }
    // A refusal tells nothing about the text: it is not remembered as correct, and the next check asks again.
    if (verdict.isRefused()) {
        // refuse() takes lock_ itself, so it must be called before the lock is taken below.
        refuse(verdict.reason, text::graphemeCount(checked));
        return std::nullopt;
    }
    const auto corrected = verdict.accepted();
    const std::lock_guard held(lock_);
    // For a text without mistakes `corrected` is none, which is the cache's mark for "correct".
    // After a correction two entries are made: the old text leads to the new one, and the new one,
    // trimmed like every key, is marked correct, so that checking it once it is applied needs no
    // request.
    cache_.store(key, corrected);
    if (corrected) cache_.store(text::trimmed(*corrected), std::nullopt);  // an accepted correction is correct
    return corrected;
}

void AssistProofreading::refuse(const std::string& reason, std::size_t characters) {
    {
        // Held for the count alone and released before the logging below.
        const std::lock_guard held(lock_);
        ++refusals_;
    }
    debugLog("assist", [&] {
        // Gives the length and the reason, not the text, so the user's words stay out of the log.
        return "proofreading answer refused for a text of " + std::to_string(characters) + " characters: " + reason;
    });
}

std::optional<std::string> AssistProofreading::proofreadAtCursor(std::string_view before, std::string_view after,
                                                                 std::stop_token stop) {
    // Compiled once, on the first call. A word starts with a letter or digit and may go on with
    // combining marks, so an accent stored as its own code point does not split it.
    static const text::Regex word = JSCompat::regex(R"([\p{L}\p{N}][\p{L}\p{M}\p{N}]*)");
    const PartialWordSplit split = TextAssist::splitTrailingPartialWord(before, after);
    // The word being typed counts too: "Hel" is not sent, "Hello wor" is.
    if (word.allMatches(before).size() < 2) return std::nullopt;
    auto corrected = proofread(before, split.partial, RequestPriority::proofread, false, std::nullopt, stop);
    // The prompt only asks the model to keep the unfinished word; this makes sure of it, since a
    // changed one would clash with what the user is still typing.
    if (corrected && !split.partial.empty() && !TextAssist::endsWithWord(*corrected, split.partial)) {
        refuse("the answer changes the word being typed", text::graphemeCount(before));
        return std::nullopt;
    }
    return corrected;
}

std::optional<std::string> AssistProofreading::proofreadLines(std::string_view text, RequestPriority priority,
                                                              std::stop_token stop) {
    // Each line is a request of its own with `fresh` set, so earlier verdicts are not read. The
    // lines run one after another, and fixLines() is done with the lambda before the captured
    // references end.
    return fixLines(text,
                    [&](const std::string& line) { return proofread(line, "", priority, true, std::nullopt, stop); });
}

// Rebuilds the text with its own line breaks and lets `fix` replace the lines between them. For "i
// go", an empty line and "ok", `fix` is called twice and the empty line is copied.
std::optional<std::string> AssistProofreading::fixLines(std::string_view text, const LineFix& fix) {
    std::string output;
    std::string line;
    bool changed = false;
    const auto endLine = [&] {
        // Blank lines are copied without a call to `fix`, which saves a request for each.
        const auto fixed = text::isBlank(line) ? std::nullopt : fix(line);
        output += fixed.value_or(line);
        changed = changed || fixed.has_value();
        line.clear();
    };
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(text);
    // The bounds include both ends of the text, so n characters have n + 1 bounds and the loop
    // stops one short.
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        const std::string_view character = text.substr(bounds[k], bounds[k + 1] - bounds[k]);
        if (!text::isNewline(text::codePointAt(character, 0).value)) {
            line += character;
            continue;
        }
        endLine();
        output += character;  // a CR LF pair is one character, so one break
    }
    // The last line has no break to end it. After a final break `line` is empty and this adds
    // nothing.
    endLine();
    // None means that no line was corrected, so callers need not compare the texts.
    if (!changed) return std::nullopt;
    return output;
}

}  // namespace tolvex
