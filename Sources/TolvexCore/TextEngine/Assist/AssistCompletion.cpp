#include "TextEngine/Assist/AssistCompletion.hpp"

#include "Text/JSCompat.hpp"
#include "Text/Trim.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/Assist/AssistRequests.hpp"
#include "TextEngine/TextAssist.hpp"
#include "TextEngine/TextLanguage.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

// The most of the text before the caret that a request carries, in UTF-16 units.
constexpr std::size_t contextUnits = 400;
constexpr int completionTokens = 64;
constexpr double completionTemperature = 0.2;

constexpr std::string_view afterSpaceHint = "The text ends with a space: reply with the next word(s).";

// The last `units` UTF-16 units of the text; a cut inside a surrogate pair leaves the whole pair out.
std::string lastUnits(std::string_view text, std::size_t units) {
    const std::size_t length = text::utf16Length(text);
    return length <= units ? std::string(text) : text::utf16Suffix(text, length - units);
}

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What to ask for, by where the caret stands.
std::string hintFor(const CursorWord& cursor) {
    if (!cursor.word.empty())
        return "The last word before the cursor is " + inQuotes(cursor.word) +
               ". If it is unfinished or misspelled, reply with the whole intended word only. If it is already a "
               "whole word, reply with " +
               inQuotes(cursor.word) + " followed by the next 1-3 words.";
    if (cursor.afterSpace) return std::string(afterSpaceHint);
    return "Reply with the next word(s) that follow the text.";
}

std::string userText(std::string_view context, std::string_view hint, std::string_view languageLine) {
    return "Text before the cursor:\n<text>" + std::string(context) + "</text>\n" + std::string(hint) +
           std::string(languageLine);
}

}  // namespace

const std::string_view AssistCompletion::prompt =
    "You are an autocomplete engine inside a text field. The user is typing.\n"
    "You get the text before the cursor and the word being typed, if any. Reply with ONE line:\n"
    "- mid-word: the whole intended word, beginning with the letters already typed, never just the missing ending;\n"
    "  when the typed letters hold a typo, the corrected whole word;\n"
    "  when the typed word is already complete, that word followed by the next 1-2 words.\n"
    "- after a space: the next 1-3 words that come after the text, never words the text already ends with.\n"
    "Examples (input → reply):\n"
    "\"Привет, как де\" → \"дела\"\n"
    "\"Спасибо за помо\" → \"помощь\"\n"
    "\"Я хотел спрасить\" → \"спросить\"\n"
    "\"Давай встретимся завтр\" → \"завтра\"\n"
    "\"Напиши мне, когда\" → \"когда освободишься\"\n"
    "\"Я сегодня опоздаю на рабо\" → \"работу\"\n"
    "\"Большое спасибо за \" → \"вашу помощь\"\n"
    "\"Мы уже \" → \"выезжаем\"\n"
    "\"Дякую за допо\" → \"допомогу\"\n"
    "\"Побачимося \" → \"завтра ввечері\"\n"
    "\"Dziękuję za pomo\" → \"pomoc\"\n"
    "\"Do zobaczenia \" → \"jutro\"\n"
    "\"see you tomor\" → \"tomorrow\"\n"
    "\"I recieve\" → \"receive\"\n"
    "\"I hope you are \" → \"doing well\"\n"
    "Use the same language and style as the text. Reply with the word(s) only: no quotes, no explanations.";

AssistCompletion::AssistCompletion(AssistRequests& requests, Translator& translator,
                                   const LanguageRecognizer& recognizer)
    : requests_(requests), translator_(translator), recognizer_(recognizer) {}

bool AssistCompletion::canComplete() const {
    return translator_.assistProvider() != "local" || translator_.local().isInstruct();
}

std::optional<GhostSuggestion> AssistCompletion::quickComplete(std::string_view before, std::string_view after) {
    return TextAssist::localTypoGhost(before, after);
}

std::optional<GhostSuggestion> AssistCompletion::complete(std::string_view before, std::string_view after,
                                                          bool onDemand, std::stop_token stop) {
    if (auto typo = quickComplete(before, after)) return typo;
    if (!canComplete()) return std::nullopt;
    const CursorWord cursor = TextAssist::wordAtCursor(before, after);
    if (cursor.insideWord) return std::nullopt;
    if (cursor.word.empty() && !cursor.afterSpace && !onDemand) return std::nullopt;
    if (text::isBlank(before)) return std::nullopt;

    const std::string context = lastUnits(before, contextUnits);
    const auto language = TextLanguage::sure(context, translator_.prompts().languageNames, recognizer_);
    const std::string languageLine = language ? " The text is in " + *language + ": reply in " + *language + "." : "";
    const RequestPriority priority = onDemand ? RequestPriority::user : RequestPriority::completion;
    const auto reply = ask(priority, userText(context, hintFor(cursor), languageLine), stop);
    if (!reply) return std::nullopt;
    if (auto ghost = TextAssist::buildGhostSuggestion(before, after, *reply)) return ghost;

    // The first reply gave nothing to show: ask once more, more sharply.
    if (!cursor.word.empty() && (onDemand || TextAssist::replyRepeatsWord(before, *reply))) {
        // The typed word is whole: ask for what follows it, as if a space came next.
        const auto next = ask(priority, userText(context + " ", afterSpaceHint, languageLine), stop);
        if (!next) return std::nullopt;
        const auto ghost = TextAssist::buildGhostSuggestion(std::string(before) + " ", after, *next);
        return ghost ? TextAssist::afterWholeWord(*ghost) : std::nullopt;
    }
    if (cursor.word.empty() && TextAssist::replyOnlyEchoes(before, *reply)) {
        const std::string echo = JSCompat::trim(std::string_view(*reply).substr(0, reply->find('\n')));
        const auto next = ask(
            priority,
            userText(context,
                     "The text ends with a space and already ends with " + inQuotes(echo) +
                         ": reply with the next word(s) that come after it, never with " + inQuotes(echo) + " again.",
                     languageLine),
            stop);
        return next ? TextAssist::buildGhostSuggestion(before, after, *next) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> AssistCompletion::ask(RequestPriority priority, const std::string& user,
                                                 std::stop_token stop) {
    {
        const std::lock_guard held(lock_);
        if (const std::string* answer = answers_.find(user)) return *answer;
    }
    const std::string provider = translator_.assistProvider();
    auto answer = requests_.guarded(
        provider,
        [&] {
            return translator_.client(provider).chatCompletion(std::string(prompt), user, {}, completionTokens,
                                                               completionTemperature, priority, stop);
        },
        stop);
    if (answer) {
        const std::lock_guard held(lock_);
        answers_.store(user, *answer);
    }
    return answer;
}

}  // namespace tolvex
