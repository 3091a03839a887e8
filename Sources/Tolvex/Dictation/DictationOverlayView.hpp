#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Dictation/DictationService.hpp"
#include "Kit/Style/DynColor.hpp"

class QHBoxLayout;

namespace tolvex {

class AppState;

// The level bars: one 3-pixel capsule per level, 3 apart, each max(4, min(26, level × 26)) high and centred in a
// row 26 high. A change of levels glides over 0.08 s.
class LevelBars : public QWidget {
    Q_OBJECT

public:
    static constexpr std::size_t shownCount = 14;  // the newest levels
    static constexpr double barWidth = 3;
    static constexpr double gap = 3;
    static constexpr double rowHeight = 26;
    static constexpr double minBar = 4;

    explicit LevelBars(QWidget* parent = nullptr);

    // Keeps the last `shownCount` levels.
    void setLevels(const std::vector<float>& levels);
    // The bars as painted now, in the widget's coordinates.
    std::vector<QRectF> bars() const;
    static double barHeight(float level);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> shown_;  // the heights painted now
    QPointer<QVariantAnimation> glide_;
};

// Caller text in one colour, never read as markup. One line elides at the head (the newest words stay); more lines
// wrap at words up to `maxLines`, the last one eliding at the tail. The lines are vertically centred.
class PillText : public QWidget {
    Q_OBJECT

public:
    PillText(std::string text, double size, DynColor colour, int maxLines, QWidget* parent = nullptr);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    void setColour(DynColor colour);
    // The lines as they are painted at the current width.
    QStringList lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    QString shown_;
    DynColor colour_;
    int maxLines_;
};

// A round 44-pixel badge: a filled circle with a widget or a system symbol in its middle, after `leading` pixels.
class PillBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr double side = 44;

    PillBadge(DynColor fill, double leading, QWidget* parent = nullptr);
    // Draws a system symbol of `size` in `colour` in the middle.
    void setSymbol(std::string name, double size, double weight, DynColor colour);
    // Puts `content` in the middle.
    void setContent(QWidget* content);
    // The circle, in the widget's coordinates.
    QRectF circle() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DynColor fill_;
    double leading_;
    QWidget* content_ = nullptr;
    std::string symbol_;
    double symbolSize_ = 0;
    double symbolWeight_ = 0;
    DynColor symbolColour_;
};

// The round 36-pixel cancel button: a "close" icon on soft2; only the circle takes clicks.
class PillCancelButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double side = 36;

    explicit PillCancelButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint& position) const override;
    void paintEvent(QPaintEvent* event) override;
};

// What the pill shows: the dictation's phase and what it heard. Always dark. A row of the phase's parts on a dark
// card 64 high with 8 pixels around it:
// - recording: the microphone badge with a halo that grows with the last level, the level bars, the live preview or
//   "voice.listening", the hotkey hint and the cancel button;
// - transcribing: a spinner badge, "voice.transcribing" and the cancel button;
// - error: a crossed-out microphone and the message ("voice.failed" when there is none) in up to three lines.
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
        bool operator==(const Content&) const = default;
    };
    static Content of(const DictationService& service);

    explicit DictationOverlayView(AppState& state, QWidget* parent = nullptr);

    const Content& content() const { return content_; }
    void setContent(Content content);
    // Called when the cancel button is clicked.
    std::function<void()> onCancel = [] {};

    // The parts of the current phase, null where the phase has none.
    LevelBars* bars() const { return bars_; }
    PillText* text() const { return text_; }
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

    AppState& state_;
    Content content_;
    QHBoxLayout* row_;
    QPointer<LevelBars> bars_;
    QPointer<PillText> text_;
    QPointer<PillBadge> badge_;
};

}  // namespace tolvex
