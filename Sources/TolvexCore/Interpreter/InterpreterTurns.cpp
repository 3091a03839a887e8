#include "Interpreter/InterpreterTurns.hpp"

#include <map>
#include <optional>

#include "Interpreter/Patterns.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "Text/JSCompat.hpp"

namespace tolvex::Interpreter {

namespace {

const char* const runOnLine =
    "The speech runs on without a sentence end: split it into shorter sentences, but only where both parts are "
    "complete sentences with their own subject and verb (usually before a conjunction that opens a new clause: "
    "\"and I\u2026\", \"but they\u2026\"), so that only the last few words stay unfinished. Never split off words "
    "that only continue the sentence before them (a phrase starting with a preposition, \"with\", \"such as\", "
    "\"which\", a participle, the rest of a list or the verb of an earlier subject): keep them in their sentence, "
    "unfinished if need be.";

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Texts joined with one space between them.
std::string joined(const std::vector<std::string>& texts) {
    std::string line;
    for (std::size_t index = 0; index < texts.size(); ++index) line += (index > 0 ? " " : "") + texts[index];
    return line;
}

// The final sentences that were translated: a lost phrase tells the model nothing.
std::vector<InterpretedSentence> translatedFinal(const std::vector<InterpretedSentence>& final) {
    std::vector<InterpretedSentence> kept;
    for (const InterpretedSentence& sentence : final)
        if (!sentence.lost) kept.push_back(sentence);
    return kept;
}

// The translations of the last contextSentences final sentences, each quoted, oldest first.
std::string context(const std::vector<InterpretedSentence>& final) {
    if (final.empty()) return "(nothing)";
    const std::size_t first = final.size() > contextSentences ? final.size() - contextSentences : 0;
    std::vector<std::string> quotes;
    for (std::size_t index = first; index < final.size(); ++index) {
        quotes.push_back(inQuotes(final[index].translation));
    }
    return joined(quotes);
}

std::vector<std::string> openTexts(const InterpreterTranscript& transcript, std::string InterpretedSentence::*field) {
    std::vector<std::string> texts;
    for (const InterpretedSentence& sentence : transcript.open) texts.push_back(sentence.*field);
    return texts;
}

// The open sources followed by the new speech, every run of white space made one space.
std::string heardText(const InterpreterTranscript& transcript, std::string_view speech) {
    const std::string heard =
        joined({joined(openTexts(transcript, &InterpretedSentence::source)), std::string(speech)});
    return JSCompat::trim(
        JSCompat::replace(heard, Patterns::spaces(), true, [](const JSCompat::Match&) { return std::string(" "); }));
}

// The word count of what follows the text's last sentence end (the whole text when it has none).
std::size_t wordsSinceSentenceEnd(std::string_view text) {
    const auto ends = Patterns::sentenceEnd().allMatches(text);
    return wordCount(ends.empty() ? text : text.substr(ends.back().end()));
}

// The open sentence from `start` on whose source overlaps `source` best, by more than half; the earlier on a tie.
std::optional<std::size_t> bestMatch(const std::vector<InterpretedSentence>& open, std::size_t start,
                                     std::string_view source) {
    std::optional<std::size_t> best;
    double bestScore = 0.5;
    for (std::size_t index = start; index < open.size(); ++index) {
        const double score = sentenceOverlap(open[index].source, source);
        if (score > bestScore) {
            best = index;
            bestScore = score;
        }
    }
    return best;
}

// Source words counted the plain way, one more than the runs of white space in each source.
std::size_t openWords(const std::vector<InterpretedSentence>& open) {
    std::size_t words = 0;
    for (const InterpretedSentence& sentence : open) words += Patterns::spaces().allMatches(sentence.source).size() + 1;
    return words;
}

void moveFirstToFinal(std::vector<InterpretedSentence>& open, std::vector<InterpretedSentence>& final) {
    final.push_back(open.front());
    final.back().done = true;
    open.erase(open.begin());
}

}  // namespace

InterpreterTranscript emptyTranscript() { return {{}, {}, 1}; }

std::vector<InterpretedSentence> allSentences(const InterpreterTranscript& transcript) { return transcript.all(); }

std::string buildInterpreterRequest(std::string_view sourceLanguage, std::string_view targetLanguage,
                                    const InterpreterTranscript& transcript, std::string_view speech, bool finish) {
    const std::string heard = heardText(transcript, speech);
    const std::string openTranslation = joined(openTexts(transcript, &InterpretedSentence::translation));
    const auto final = translatedFinal(transcript.final);
    const std::string lastSaid = final.empty() ? "" : JSCompat::trim(final.back().source);
    const std::string sourceName =
        sourceLanguage == "detect" ? "detect it from the speech" : std::string(sourceLanguage);

    std::vector<std::string> lines = {
        "Source language: " + sourceName + ". Target language: " + std::string(targetLanguage) + ".",
        "Already translated before (context only, do not repeat): " + context(final)};
    if (!lastSaid.empty()) lines.push_back("The last of them as it was said: " + inQuotes(lastSaid));
    lines.push_back("Speech to translate: " + inQuotes(heard));
    lines.push_back(
        "Your current translation of its beginning (keep this wording unless the new words require a change): " +
        (openTranslation.empty() ? std::string("(none)") : inQuotes(openTranslation)));
    lines.emplace_back(finish ? "The speaker has stopped: treat the last sentence as finished."
                              : "The speaker may still be talking: the last sentence may be unfinished.");
    if (wordsSinceSentenceEnd(heard) > runOnWords) lines.emplace_back(runOnLine);

    std::string request;
    for (const std::string& line : lines) request += (request.empty() ? "" : "\n") + line;
    return request;
}

InterpreterTranscript applyInterpreterReply(const InterpreterTranscript& transcript, const InterpreterReply& reply) {
    std::vector<InterpretedSentence> open;
    std::int64_t nextId = transcript.nextId;
    std::optional<std::size_t> firstMatch;
    std::size_t searchStart = 0;
    for (std::size_t position = 0; position < reply.sentences.size(); ++position) {
        const InterpreterReply::Sentence& answer = reply.sentences[position];
        const bool joinsFinal = position == 0 && answer.continues && !transcript.final.empty();
        InterpretedSentence sentence{0, answer.source, answer.translation, 0, answer.done, std::nullopt};
        if (const auto match = bestMatch(transcript.open, searchStart, answer.source)) {
            const InterpretedSentence& revised = transcript.open[*match];
            sentence.id = revised.id;
            sentence.rev = revised.rev + (revised.translation != answer.translation ? 1 : 0);
            sentence.joins = revised.joins;
            searchStart = *match + 1;
            if (!firstMatch) firstMatch = *match;
        } else {
            sentence.id = nextId++;
        }
        if (joinsFinal) sentence.joins = true;
        open.push_back(std::move(sentence));
    }

    // Open sentences before the first revised one are past revising; the other unrevised ones are gone.
    std::vector<InterpretedSentence> final = transcript.final;
    for (std::size_t index = 0; index < firstMatch.value_or(0); ++index) {
        final.push_back(transcript.open[index]);
        final.back().done = true;
    }
    const std::size_t unfinishedTail = !open.empty() && !open.back().done ? 1 : 0;
    while (open.size() > openFinishedSentences + unfinishedTail) moveFirstToFinal(open, final);
    while (open.size() > 1 && openWords(open) > maxOpenWords) moveFirstToFinal(open, final);
    return {std::move(final), std::move(open), nextId};
}

InterpreterTranscript freezeFinished(const InterpreterTranscript& transcript) {
    InterpreterTranscript frozen = transcript;
    const bool keepLast = !frozen.open.empty() && !frozen.open.back().done;
    while (frozen.open.size() > (keepLast ? 1 : 0)) moveFirstToFinal(frozen.open, frozen.final);
    return frozen;
}

InterpreterTranscript freezeTranscript(const InterpreterTranscript& transcript) {
    InterpreterTranscript frozen = transcript;
    while (!frozen.open.empty()) moveFirstToFinal(frozen.open, frozen.final);
    return frozen;
}

bool nothingToTranslate(std::string_view text) {
    const std::string trimmed = JSCompat::trim(text);
    return trimmed.empty() || wordCount(trimmed) < 4;
}

std::string languageNameEn(std::string_view code) {
    static const std::map<std::string, std::string, std::less<>> names = {
        {"ar", "Arabic"},   {"bg", "Bulgarian"}, {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},
        {"el", "Greek"},    {"en", "English"},   {"es", "Spanish"},   {"fi", "Finnish"},    {"fr", "French"},
        {"hi", "Hindi"},    {"hr", "Croatian"},  {"hu", "Hungarian"}, {"id", "Indonesian"}, {"it", "Italian"},
        {"ja", "Japanese"}, {"ko", "Korean"},    {"nl", "Dutch"},     {"pl", "Polish"},     {"pt", "Portuguese"},
        {"ro", "Romanian"}, {"ru", "Russian"},   {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sv", "Swedish"},
        {"tr", "Turkish"},  {"uk", "Ukrainian"}, {"vi", "Vietnamese"}};
    const auto found = names.find(code);
    return found == names.end() ? std::string(code) : found->second;
}

}  // namespace tolvex::Interpreter
