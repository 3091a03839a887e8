#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dictation/DictationService.hpp"
#include "Dictation/LevelBars.hpp"
#include "Dictation/PillBadge.hpp"
#include "Dictation/PillCancelButton.hpp"
#include "Dictation/PillText.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/Style/DynColor.hpp"

class QHBoxLayout;

namespace tolvex {

class KitContext;
class SettingsState;

// What the pill shows: the dictation's phase and what it heard. Always dark. A row of the phase's parts on a dark
// card 64 high with 8 pixels around it:
// - recording: the microphone badge with a halo that grows with the last level, the level bars, the live preview or
//   "voice.listening", the hotkey hint and the cancel button;
// - transcribing: a spinner badge, "voice.transcribing" and the cancel button;
// - error: a crossed-out microphone and the message ("voice.failed" when there is none) in up to three lines,
//   followed by the notice's button when it has one.
class DictationOverlayView : public QWidget {
    Q_OBJECT

public:
    static constexpr double padding = 8;
    static constexpr double cardHeight = 64;
    static constexpr double leadingInset = 12;
    static constexpr double trailingInset = 10;
    static constexpr double spacing = 14;
    static constexpr double textSize = 15;
    // The recording colour, and the card's fill.
    static constexpr DynColor recording = DynColor::srgb(0xFF6B78);
    static constexpr DynColor cardFill = DynColor::srgb(0x1E1D27, 0.98);

    struct Content {
        DictationService::Phase phase = DictationService::Phase::idle;
        std::optional<std::string> message;
        std::string previewText;
        bool livePreview = false;
        std::vector<float> levels;
        std::optional<std::string> action;
        bool operator==(const Content&) const = default;
    };
    static Content of(const DictationService& service);

    explicit DictationOverlayView(const KitContext& kit, SettingsState& settings, QWidget* parent = nullptr);

    const Content& content() const { return content_; }
    void setContent(Content content);
    // Called when the cancel button is clicked.
    std::function<void()> onCancel = [] {};
    // Called when the notice's button is clicked.
    std::function<void()> onAction = [] {};

    // The parts of the current phase, null where the phase has none.
    LevelBars* bars() const { return bars_; }
    PillText* text() const { return text_; }
    AButton* actionButton() const { return action_; }
    PillBadge* badge() const { return badge_; }
    // The card inside the padding, and its corner radius in the current skin.
    QRectF card() const;
    static double cardRadius();
    // The halo behind the recording badge, in the view's coordinates; none in other phases.
    std::optional<QRectF> halo() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void buildRecording();
    void buildTranscribing();
    void buildError();
    void addCancelButton();
    void refresh();
    std::string recordingText() const;
    DynColor recordingTextColour() const;

    const KitContext& kit_;
    SettingsState& settings_;
    Content content_;
    QHBoxLayout* row_;
    QPointer<LevelBars> bars_;
    QPointer<PillText> text_;
    QPointer<PillBadge> badge_;
    QPointer<AButton> action_;
};

}  // namespace tolvex
