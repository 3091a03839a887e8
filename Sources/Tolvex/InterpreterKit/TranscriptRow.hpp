#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Interpreter/InterpreterTranscript.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Localization/Localizer.hpp"

class QVBoxLayout;

namespace tolvex {

class KitText;
class SpokenTextView;

// The transcript's font sizes in points: the translation's, and the source's and draft's made from it.
struct TranscriptFonts {
    double text = 18;
    double source = 11;
    double draft = 14;
    bool operator==(const TranscriptFonts&) const = default;
};

// One display line of the interpreter's transcript: its translation (the spoken word lit while the voice reads one
// of its sentences) and, when asked, the heard source under it. Muted with a tooltip while the speaker may still
// change it, in the foreground once all its sentences are finished. A lost phrase's line is set apart in italics:
// the note that it could not be recognised, or its original words over the note that they were not translated.
// Tagged with its first sentence's id.
class TranscriptRow : public QWidget {
    Q_OBJECT

public:
    // How the translation is set: weight, colours once closed and while open, space between lines and between the
    // translation and the source. The own window's rows keep the defaults.
    struct Look {
        bool semibold = false;
        std::optional<DynColor> closedColour;  // the skin's fg when none
        std::optional<DynColor> openColour;    // the skin's muted when none
        double lineSpacing = 0;
        int partSpacing = 2;
        bool operator==(const Look&) const = default;
    };

    struct Content {
        std::vector<InterpretedSentence> line{};
        TranscriptFonts fonts{};
        bool showSource = true;
        // The sentence being spoken, given only when the highlight is on and the line holds it.
        std::optional<InterpreterSpeech::SpeakingSentence> speaking{};
        std::string provisional{};  // the tooltip of an open line
        std::string lostNote{};     // what a lost phrase's line says of it (lostNote())
        Look look{};
        bool operator==(const Content&) const = default;
    };

    // The note of a lost phrase's line in the interface language; empty for any other line.
    static std::string lostNote(const Localizer& t, const std::vector<InterpretedSentence>& line);

    // `clock` stamps the spoken sentences' starts and must outlive the row.
    TranscriptRow(const Clock& clock, QWidget* parent = nullptr);

    void setContent(Content content);
    const Content& content() const { return content_; }

    // The ids of the line's sentences, in order.
    std::vector<std::int64_t> ids() const;
    // Whether every sentence of the line is finished.
    bool closed() const;
    // The translation: plain text, or the spoken view while the voice reads the line.
    KitText& translation() const { return *translation_; }
    SpokenTextView* spoken() const;
    // The source under the translation; none when hidden or empty.
    KitText* source() const { return source_; }

private:
    void showTranslation(const std::string& text, bool closed, bool lost);
    void showSource(const std::string& text);

    const Clock& clock_;
    Content content_;
    QVBoxLayout* column_;
    KitText* translation_ = nullptr;
    KitText* source_ = nullptr;
};

}  // namespace tolvex
