#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Interpreter/InterpreterReply.hpp"
#include "Interpreter/InterpreterTranscript.hpp"

// The turn cycle of the interpreter: the text a language model gets for the speech heard since the last turn, and
// how its parsed answer is folded back into the transcript. Every operation is pure.
namespace tolvex::Interpreter {

inline constexpr std::size_t openFinishedSentences = 2;  // finished sentences that may stay open after a turn
inline constexpr std::size_t maxOpenWords = 80;     // words of the open sources while more than one sentence is open
inline constexpr std::size_t contextSentences = 6;  // final sentences whose translations a request quotes
inline constexpr std::size_t runOnWords = 15;       // words after the last sentence end before asking for a split

InterpreterTranscript emptyTranscript();
std::vector<InterpretedSentence> allSentences(const InterpreterTranscript& transcript);

// The user text of a turn: the languages, recent final translations as context, the open sentences with the new
// `speech` as the text to translate, the current open translation, and whether the speaker has stopped. A
// `sourceLanguage` of "detect" asks the model to detect it.
std::string buildInterpreterRequest(std::string_view sourceLanguage, std::string_view targetLanguage,
                                    const InterpreterTranscript& transcript, std::string_view speech, bool finish);

// The transcript with the reply folded in. Each reply sentence revises the open sentence whose source its own
// overlaps best (by more than half, searching forward only) and keeps its id, or gets a new one. Open sentences
// before the first revised one become final, the other unrevised ones are dropped, and the oldest sentences move
// on to final while more than two finished ones are open or the open sources exceed maxOpenWords.
InterpreterTranscript applyInterpreterReply(const InterpreterTranscript& transcript, const InterpreterReply& reply);

// Every finished open sentence moved to final; an unfinished last one stays open.
InterpreterTranscript freezeFinished(const InterpreterTranscript& transcript);
// Every open sentence moved to final, done.
InterpreterTranscript freezeTranscript(const InterpreterTranscript& transcript);

// Whether a text is too short to need a translation: fewer than four words.
bool nothingToTranslate(std::string_view text);

// The English name of a language code ("ru" gives "Russian"); a code without one comes back unchanged.
std::string languageNameEn(std::string_view code);

}  // namespace tolvex::Interpreter
