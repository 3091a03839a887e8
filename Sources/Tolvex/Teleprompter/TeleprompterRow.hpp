#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Interpreter/InterpreterTranscript.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"

namespace tolvex {

class KitText;

// One display line of the teleprompter in large type: the line's translation in the skin's foreground at the
// opacity of its place around the focus, laid out in the direction of its script. The focus line that holds the
// sentence being spoken shows that piece word by word, the pieces around it as context. Takes no pointer input.
class TeleprompterRow : public QWidget {
    Q_OBJECT

public:
    struct Content {
        std::vector<InterpretedSentence> line;
        std::optional<InterpreterSpeech::SpeakingSentence> speaking;  // only for the focus line
        double opacity = 1;
        double fontSize = 28;
        bool operator==(const Content&) const = default;
    };

    TeleprompterRow(const Clock& clock, QWidget* parent);

    // Shows the content; nothing is written again when it is the one shown.
    void setContent(Content content);
    const Content& content() const { return content_; }
    // The text shown, whole.
    std::string text() const;
    KitText* textView() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const Clock& clock_;
    Content content_;
    bool shown_ = false;
    KitText* text_ = nullptr;
};

}  // namespace tolvex
