#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Interpreter/InterpreterTranscript.hpp"

namespace tolvex::Interpreter {

// What an interpreter run lost between a heard phrase and its translation, kept as lines of the transcript so that
// the screen and the saved session show where speech is missing. A phrase that could not be recognised follows the
// texts recognised before it: its line waits while a translation turn may still add one of them. Also counts the
// phrases lost in a row and remembers the text a turn took until the turn settles it. Plain main-thread state.
class LostPhrases {
public:
    static constexpr std::size_t maxWaiting = 300;  // unrecognised phrases kept waiting; the oldest go first

    // A recognised text was queued for translation.
    void heard() { ++heard_; }
    // The texts queued so far: a turn that takes the queue takes every one of them.
    std::int64_t heardCount() const { return heard_; }

    // The next phrase could not be recognised; gives how many in a row could not.
    int unrecognised();
    // The message shown about the phrases lost in a row.
    void showing(std::string message) { shown_ = std::move(message); }
    // A phrase was recognised, with or without text, or a run starts: the phrases lost in a row count from 0 again.
    // Gives the message shown about them, if one was.
    std::optional<std::string> countAgain();

    // A turn took `text` for translation; until settle() it belongs to the turn.
    void take(std::string text) { taken_ = std::move(text); }
    void settle() { taken_.clear(); }

    // Appends the lines of the waiting unrecognised phrases that came after at most `upTo` queued texts; false
    // when none was placed.
    bool place(InterpreterTranscript& transcript, std::int64_t upTo);
    // Appends a line for each text that will get no translation (the taken one first, then `waiting` in order), then
    // every waiting unrecognised phrase; nothing is left waiting.
    void giveUp(InterpreterTranscript& transcript, const std::vector<std::string>& waiting);
    // The waiting phrases and the taken text are forgotten with the transcript they belonged to.
    void forget();

    // Appends the line of a recognised text that will get no translation.
    static void untranslated(InterpreterTranscript& transcript, std::string source);

private:
    std::int64_t heard_ = 0;
    int inRow_ = 0;
    std::optional<std::string> shown_;
    std::string taken_;
    std::deque<std::int64_t> waiting_;  // for each unrecognised phrase, the texts queued before it
};

}  // namespace tolvex::Interpreter
