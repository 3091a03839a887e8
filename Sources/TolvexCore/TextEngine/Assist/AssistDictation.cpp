/*
 * Turns a dictation into written text by sending it to a language model part by part, so that an
 * answer that fails costs only its own part. clean() gathers what the parts share in a Job and
 * calls cleanPart() for them one after another; cleanPart() builds the prompts, makes the request
 * through the shared AssistRequests and puts the answer through refusal(). An empty optional means
 * "keep the part as dictated" all the way up, and clean() then fills the gap with the original
 * words. The object holds only references, so a call's own state lives in its Job and its locals.
 */
#include "TextEngine/Assist/AssistDictation.hpp"

#include <algorithm>
#include <memory>
#include <ostream>

#include "App/DebugLog.hpp"
#include "LanguageModels/ServicePrompt.hpp"
#include "LanguageModels/SmartChunker.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Recognition/DictationText.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/Assist/AssistRequests.hpp"
#include "TextEngine/Assist/DictationFidelity.hpp"
#include "TextEngine/Assist/LocalDictation.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

// The size handed to SmartChunker. A part of 3750 graphemes would be allowed 2 * 3750 = 7500
// answer tokens in cleanPart().
constexpr int partCharacters = 3750;
// The floor of a part's answer limit; it decides for parts of fewer than 200 graphemes.
constexpr int leastCleanupTokens = 400;

// Starts with a line break because cleanPart() appends it directly to other text, in both the
// system and the user message.
constexpr std::string_view marksLine =
    "\nThis text came without punctuation: put in the capital letters, the commas and each sentence's final mark (a "
    "question ends with a question mark).";

// Whether the clean-up runs on the built-in instruction alone: a prompt or wishes of the user's own may ask for a
// rewrite, which only the length and language checks then judge. A local model never gets the wishes.
bool asksToKeepWords(const std::string& prompt, const std::string& provider, std::string_view wishes,
                     const SharedData& shared) {
    // Whole strings are compared, so a prompt that differs by one character counts as the user's
    // own and turns the word check off.
    const bool builtIn = prompt == PromptSettings::dictation(provider, shared) ||
                         prompt == PromptSettings::builtIn({EditablePrompt::Kind::dictation}, shared);
    // Wishes given for a local provider do not matter here, since cleanPart() leaves them out of
    // its request.
    return builtIn && (provider.starts_with("local") || DictationWishes::line(wishes).empty());
}

// Why the answer, cleaned to `written` (none when its length is out of proportion), is not taken for the part;
// none when it is taken.
std::optional<std::string> refusal(const std::string& part, const std::optional<std::string>& written, bool keepsWords,
                                   bool changesLanguage, bool leavesSpoken) {
    // Must come first: the last check dereferences `written`, and the caller passes both language
    // flags as false when there is no text.
    if (!written) return "its length is out of proportion";
    if (changesLanguage) return "it is in another language";
    if (leavesSpoken) return "it is not in the spoken language";
    // Under a prompt or wishes of the user's own, changed words may be just what was asked for, so
    // the loss of words is no reason to refuse.
    return keepsWords ? DictationFidelity::loss(part, *written) : std::nullopt;
}

// An absent code is never among the codes, so callers may dereference the code after a true
// result.
bool isAmong(const std::optional<std::string>& code, const std::vector<std::string>& codes) {
    return code && std::ranges::find(codes, *code) != codes.end();
}

// Starts from a copy of the current context, so that whatever else is bound stays in force inside
// the new scope.
TaskContext withAppRulesOnly(bool appRulesOnly) {
    auto context = TaskContext::current();
    context.appRulesOnly = appRulesOnly;
    return context;
}

}  // namespace

// What every part of one clean-up shares.
struct AssistDictation::Job {
    std::string systemPrompt;
    std::string provider;
    // True for each provider id that begins with "local", not only for "local" itself.
    bool local = false;
    // As the caller gave it, possibly none or outside `codes`; languageHint() and
    // leavesSpokenLanguage() ignore it then.
    std::optional<std::string> language;
    std::vector<std::string> terms;
    std::string wishes;
    TextLanguage::Names names;
    // Derived from `names`, so the two must stay in step.
    std::vector<std::string> codes;
    bool keepsWords = false;  // the built-in instruction, which asks to keep the speaker's words
};

AssistDictation::AssistDictation(AssistRequests& requests, Translator& translator, const LanguageRecognizer& recognizer)
    : requests_(requests), translator_(translator), recognizer_(recognizer) {}

bool AssistDictation::appRulesOnly() { return TaskContext::current().appRulesOnly; }

AssistDictation::AppRulesOnlyScope::AppRulesOnlyScope(bool appRulesOnly) : scope_(withAppRulesOnly(appRulesOnly)) {}

AssistDictation::CleanedDictation AssistDictation::clean(std::string_view text, const std::string& systemPrompt,
                                                         const std::optional<std::string>& provider,
                                                         const std::optional<std::string>& language,
                                                         const std::vector<std::string>& terms, std::string_view wishes,
                                                         std::stop_token stop) {
    const std::string dictated = text::trimmed(text);
    if (dictated.empty()) return {};
    const std::string chosen = provider.value_or(translator_.dictationProvider());
    // Checked once before the loop, as no part could be cleaned by such a model.
    if (chosen == "local" && !translator_.local().isInstruct()) return {};
    const TextLanguage::Names& names = translator_.prompts().languageNames;
    const Job job{.systemPrompt = systemPrompt,
                  .provider = chosen,
                  .local = chosen.starts_with("local"),
                  .language = language,
                  .terms = terms,
                  .wishes = std::string(wishes),
                  .names = names,
                  .codes = TextLanguage::codesOf(names),
                  .keepsWords = asksToKeepWords(systemPrompt, chosen, wishes, translator_.shared())};

    const std::vector<SmartChunker::Part> parts = SmartChunker(partCharacters).parts(dictated);
    // Gets one entry per part, in order, because join() matches the results with `parts`.
    std::vector<std::string> results;
    bool cleaned = false;
    CleanedDictation whole;
    for (const auto& part : parts) {
        // A failed part does not stop the ones after it, but a CancellationError leaves the loop
        // and drops the parts already cleaned.
        auto done = cleanPart(job, part.text, stop);
        cleaned = cleaned || done.text.has_value();
        whole.cutOff = whole.cutOff || done.cutOff;
        // With three parts of which the second is refused, the results are cleaned, dictated,
        // cleaned, and the joined text still counts as cleaned.
        results.push_back(done.text ? std::move(*done.text) : part.text);
    }
    // Without a cleaned part the text stays none, which tells the caller that nothing was
    // achieved; `cutOff` is reported either way.
    if (cleaned) whole.text = SmartChunker::join(results, parts);
    return whole;
}

AssistDictation::CleanedDictation AssistDictation::cleanPart(const Job& job, const std::string& part,
                                                             std::stop_token stop) {
    // The caller's knowledge goes before recognition: with "uk" spoken and "ru" recognised, both
    // among the codes, the hint is "uk".
    const auto hint =
        AssistDictation::languageHint(job.language, TextLanguage::sureCode(part, job.codes, recognizer_), job.codes);
    // A hint without a name in the map is treated like no hint: the prompt then says nothing about
    // the language.
    const auto name = hint ? job.names.find(*hint) : job.names.end();
    const std::string languageLine = name == job.names.end() ? ""
                                                             : "\nThe text is in " + name->second + ": return it in " +
                                                                   name->second + ", never translate it.";
    // Judged for each part, so one part of a dictation may get the line while another does not.
    const std::string marks = Dictation::lacksMarks(part) ? std::string(marksLine) : "";
    const std::string termsLine = DictationTerms::line(job.terms);
    const std::string wishesLine = job.local ? "" : DictationWishes::line(job.wishes);
    const std::string localHints = job.local ? LocalDictation::hints(part, hint, translator_.shared()) : "";

    // The terms go into the system text for every provider; a local model gets them a second time
    // at the end of the user text.
    const std::string system = job.systemPrompt + termsLine + wishesLine + marks;
    const std::string user =
        "<text>" + part + "</text>" + languageLine + localHints + marks + (job.local ? termsLine : "");
    // Twice the grapheme count leaves room for an answer longer than the part: 500 graphemes allow
    // 1000 tokens, while 100 get the floor of 400.
    const int tokens = std::max(leastCleanupTokens, 2 * static_cast<int>(text::graphemeCount(part)));

    // The part's own service prompt, or none, in place of whatever the caller bound.
    TaskContext context = TaskContext::current();
    // Needed even when no new one is set below, or a service prompt bound further out would travel
    // with this request.
    context.servicePrompt.reset();
    if (!job.local && !appRulesOnly())
        context.servicePrompt = std::make_shared<const ServicePrompt>(ServicePrompt{
            "dictation", job.terms, job.wishes, !marks.empty(), static_cast<int>(text::utf16Length(marks))});
    // Declared outside the block because the checks below run after the context binding has ended.
    std::optional<std::string> answer;
    bool cutOff = false;
    {
        // Must live until guarded() returns, as the client is called inside it. `context` is moved
        // from here and not used again.
        const TaskContext::Scope bound(std::move(context));
        answer = requests_.guarded(
            job.provider,
            [&] {
                const ModelAnswer reply =
                    translator_.client(job.provider).chatAnswer(system, user, tokens, 0, RequestPriority::user, stop);
                // Noted before uncutText() deals with the reply: guarded() returns no text for a
                // cut-off answer just as for a failed request, and only this flag tells them
                // apart.
                cutOff = reply.truncated;
                return uncutText(reply);
            },
            stop);
    }
    if (!answer) return {std::nullopt, cutOff};

    const auto written = TextAssist::normalizeDictationCleanup(part, *answer);
    // The `written &&` guards keep the language checks from dereferencing a missing text.
    const auto refused = refusal(part, written, job.keepsWords,
                                 written && TextAssist::changesLanguage(part, *written, job.codes, recognizer_),
                                 written && leavesSpokenLanguage(*written, job.language, job.codes, recognizer_));
    if (refused) {
        debugLog("dictation", [&] { return "The clean-up of a part is not taken: " + *refused + "."; });
        // `cutOff` stays false here, since a refused answer did arrive whole.
        return {};
    }
    // Applied after the checks, which therefore judge the answer as it was before this step.
    return {LocalDictation::keepEmphasis(part, *written)};
}

std::optional<std::string> AssistDictation::languageHint(const std::optional<std::string>& spoken,
                                                         const std::optional<std::string>& sure,
                                                         const std::vector<std::string>& codes) {
    // A spoken language outside the codes is dropped in favour of the recognised one, which may
    // itself be none.
    return isAmong(spoken, codes) ? spoken : sure;
}

bool AssistDictation::leavesSpokenLanguage(std::string_view text, const std::optional<std::string>& spoken,
                                           const std::vector<std::string>& codes,
                                           const LanguageRecognizer& recognizer) {
    // Without a usable spoken language there is nothing to compare with, so the text passes.
    if (!isAmong(spoken, codes)) return false;
    const auto sure = TextLanguage::sureCode(text, codes, recognizer);
    // Doubt counts in the text's favour. With "de" spoken, a sure "en" among the codes gives true;
    // no sure code, or one outside the codes, gives false.
    return isAmong(sure, codes) && *sure != *spoken;
}

std::ostream& operator<<(std::ostream& out, const AssistDictation::CleanedDictation& cleanedDictation) {
    return FieldPrinter(out)("text", cleanedDictation.text)("cutOff", cleanedDictation.cutOff).done();
}

}  // namespace tolvex
