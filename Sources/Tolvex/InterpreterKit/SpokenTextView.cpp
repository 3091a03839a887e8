#include "InterpreterKit/SpokenTextView.hpp"

#include "SpeechOutput/SpeechTextShownWords.hpp"
#include "Text/CJK.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

// The context's own words: the context glued to the piece as a line glues them, less the piece's characters, so
// that the separator stays with the context. Characters are counted whole, so an emoji or a mark is never split.
std::vector<std::string> contextWords(const std::string& context, const std::string& piece, bool before,
                                      const std::string& lang) {
    if (context.empty()) return {};
    const std::string joined = before ? CJK::join({context, piece}) : CJK::join({piece, context});
    const std::size_t pieceChars = text::graphemeCount(piece);
    const std::size_t joinedChars = text::graphemeCount(joined);
    const std::string rest = before ? text::graphemePrefix(joined, joinedChars - std::min(pieceChars, joinedChars))
                                    : joined.substr(text::graphemeByteOffset(joined, pieceChars));
    return SpeechText::splitShownWords(rest, lang);
}

}  // namespace

SpokenTextView::SpokenTextView(const Clock& clock, QWidget* parent) : SpokenWords(parent), clock_(clock) {
    timeline_.setInterval(timelineMs);
    connect(&timeline_, &QTimer::timeout, this, &SpokenTextView::tick);
}

void SpokenTextView::setSpoken(Spoken spoken) {
    if (spoken == spoken_ && !tokens_.empty()) return;
    spoken_ = std::move(spoken);
    const std::string& lang = spoken_.speaking.lang;
    const std::vector<std::string> words = SpeechText::splitShownWords(spoken_.text, lang);
    weights_ = SpeechText::wordSpeechWeights(words, lang);
    tokens_ = contextWords(spoken_.before, spoken_.text, true, lang);
    beforeCount_ = int(tokens_.size());
    tokens_.insert(tokens_.end(), words.begin(), words.end());
    const std::vector<std::string> after = contextWords(spoken_.after, spoken_.text, false, lang);
    tokens_.insert(tokens_.end(), after.begin(), after.end());
    timeline_.start();
    tick();
}

void SpokenTextView::tick() {
    const double elapsed =
        std::chrono::duration<double, std::milli>(clock_.date() - spoken_.speaking.startedAt).count();
    const double total = spoken_.speaking.durationMs;
    const int word = elapsed > total ? -1 : SpeechText::wordIndexAt(weights_, elapsed, total);
    // Past its end the sentence stays unlit; before its start the clock may still reach it.
    if (elapsed > total) timeline_.stop();
    setWords(tokens_, word < 0 ? -1 : word + beforeCount_, spoken_.font, spoken_.soft);
}

}  // namespace tolvex
