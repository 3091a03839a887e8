#pragma once

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/Text/KitText.hpp"

// Sentences for the transcripts to show, and what a shown text reads back.
namespace tolvex::test::transcript {

inline InterpretedSentence sentence(std::int64_t id, std::string translation, std::string source = {},
                                    bool done = true) {
    return {.id = id, .source = std::move(source), .translation = std::move(translation), .done = done, .joins = {}};
}

// `count` sentences, each a line of its own: "Sentence 1." heard as "Satz 1.", and so on.
inline std::vector<InterpretedSentence> numberedSentences(int count, bool done = true) {
    std::vector<InterpretedSentence> sentences;
    for (int i = 1; i <= count; ++i)
        sentences.push_back(
            sentence(i, "Sentence " + std::to_string(i) + ".", "Satz " + std::to_string(i) + ".", done));
    return sentences;
}

inline std::string shown(const KitText& text) { return text.document().toPlainText().toStdString(); }
inline int pixels(const KitText& text) { return text.document().defaultFont().pixelSize(); }

// The colour of the text's first character.
inline QColor inkOf(const KitText& text) {
    QTextCursor cursor(const_cast<QTextDocument*>(&text.document()));
    cursor.setPosition(1);
    return cursor.charFormat().foreground().color();
}

// The voice starts `id` now on `clock`, ten seconds long, as its playback would; none: it falls silent.
inline void speak(InterpreterService& service, const ManualClock& clock, std::optional<std::int64_t> id) {
    if (!id) return service.speech().setSpeakingSentence(std::nullopt);
    service.speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        .id = int(*id), .startedAt = clock.date(), .durationMs = 10000, .lang = "en"});
}

}  // namespace tolvex::test::transcript
