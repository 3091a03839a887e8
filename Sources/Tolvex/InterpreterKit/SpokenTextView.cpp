#include "InterpreterKit/SpokenTextView.hpp"

#include <QCoreApplication>

#include "Concurrency/DroppedTasks.hpp"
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

// The words are those of the same text and language, whatever the voice's timing.
bool sameWords(const SpokenTextView::Spoken& one, const SpokenTextView::Spoken& other) {
    return one.text == other.text && one.before == other.before && one.after == other.after &&
           one.speaking.lang == other.speaking.lang;
}

}  // namespace

SpokenTextView::SpokenTextView(const Clock& clock, QWidget* parent) : SpokenWords(parent), clock_(clock) {
    timeline_.setInterval(timelineMs);
    connect(&timeline_, &QTimer::timeout, this, &SpokenTextView::tick);
}

SpokenTextView::~SpokenTextView() { droppedTasks::keep(std::move(cutter_)); }

void SpokenTextView::setSpoken(Spoken spoken) {
    if (spoken == spoken_ && words_.tokens) return;
    const bool known = words_.tokens && sameWords(spoken, spoken_);
    spoken_ = std::move(spoken);
    if (!known) cut();
    timeline_.start();
    tick();
}

SpokenTextView::Words SpokenTextView::wordsOf(const Spoken& spoken) {
    const std::string& lang = spoken.speaking.lang;
    const std::vector<std::string> words = SpeechText::splitShownWords(spoken.text, lang);
    Words made{.tokens = nullptr, .weights = SpeechText::wordSpeechWeights(words, lang), .beforeCount = 0};
    std::vector<std::string> tokens = contextWords(spoken.before, spoken.text, true, lang);
    made.beforeCount = int(tokens.size());
    tokens.insert(tokens.end(), words.begin(), words.end());
    const std::vector<std::string> after = contextWords(spoken.after, spoken.text, false, lang);
    tokens.insert(tokens.end(), after.begin(), after.end());
    made.tokens = SpokenWords::Tokens::of(std::move(tokens));
    return made;
}

// A long text's words are cut on a worker; meanwhile the text shows unlit, as one token.
void SpokenTextView::cut() {
    ++*generation_;
    droppedTasks::keep(std::move(cutter_));
    cutting_ = spoken_.before.size() + spoken_.text.size() + spoken_.after.size() >= cutAside;
    if (!cutting_) {
        words_ = wordsOf(spoken_);
        return;
    }
    words_ = {.tokens = SpokenWords::Tokens::of({CJK::join({spoken_.before, spoken_.text, spoken_.after})}),
              .weights = {},
              .beforeCount = 0};
    cutter_ =
        Task<void>::spawn([this, spoken = spoken_, generation = std::weak_ptr(generation_), wanted = *generation_] {
            auto words = std::make_shared<Words>(wordsOf(spoken));
            QMetaObject::invokeMethod(qApp, [this, words, generation, wanted] {
                const auto now = generation.lock();
                if (!now || *now != wanted) return;
                words_ = std::move(*words);
                cutting_ = false;
                tick();
            });
        });
}

void SpokenTextView::tick() {
    const double elapsed =
        std::chrono::duration<double, std::milli>(clock_.date() - spoken_.speaking.startedAt).count();
    const double total = spoken_.speaking.durationMs;
    const int word = elapsed > total ? -1 : SpeechText::wordIndexAt(words_.weights, elapsed, total);
    // Past its end the sentence stays unlit; before its start the clock may still reach it.
    if (elapsed > total) timeline_.stop();
    setWords(words_.tokens, word < 0 ? -1 : word + words_.beforeCount, spoken_.font, spoken_.soft);
}

}  // namespace tolvex
