#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <map>
#include <optional>

#include "Teleprompter/TeleprompterFocus.hpp"
#include "Teleprompter/TeleprompterPacing.hpp"

class QGraphicsDropShadowEffect;

namespace tolvex {

class InterfaceState;
class InterpreterObserved;
class InterpreterSpeech;
class KitText;
class SettingsState;
class TeleprompterRow;

// The teleprompter's lines area: the translation's display lines in large type around the focus line, which starts
// at the middle of the area; lines before it fade out upwards, at most two after it show dimmed below, and whatever
// falls outside is cut off. The rows move over 0.4 s when the focus line or the range of lines changes. The pacing
// runs four times a second and at once when the spoken sentence, the last finished line or the voice switch
// changes; nothing is grouped or laid out again while nothing shown changed. Takes no pointer input: presses reach the
// panel's ground behind it. Main thread only.
class TeleprompterLines : public QWidget {
    Q_OBJECT

public:
    static constexpr int paceMs = 250;
    static constexpr int moveMs = 400;
    static constexpr int sideInset = 16;

    TeleprompterLines(const InterfaceState& ui, const SettingsState& settings, const InterpreterObserved& observed,
                      const InterpreterSpeech& speech, TeleprompterPacing& pacing, QWidget* parent);

    // What the view reads of the voice now.
    TeleprompterPacing::Voice voice() const;
    // The display lines of the transcript now, grouped again only when the transcript changes.
    const TeleprompterFocus::Lines& lines() const { return lines_; }
    // One pacing step, then the rows brought up to date.
    void pace();
    // The rows brought up to date with the transcript, the focus and the settings.
    void refresh();

    // The rows shown, by line index; the waiting text while there are no lines.
    const std::map<int, TeleprompterRow*>& rows() const { return rows_; }
    KitText* waiting() const { return waiting_; }
    std::optional<int> focus() const { return focus_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeRows(bool animate);
    void applyShadows();
    void spokenChanged();
    void watchDone();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const InterpreterObserved& observed_;
    const InterpreterSpeech& speech_;
    TeleprompterPacing& pacing_;
    TeleprompterFocus::Lines lines_;
    QWidget* outer_;  // carries the wide shadow
    QWidget* inner_;  // carries the tight one and the rows
    QGraphicsDropShadowEffect* wide_;
    QGraphicsDropShadowEffect* tight_;
    KitText* waiting_ = nullptr;
    std::map<int, TeleprompterRow*> rows_;
    std::map<TeleprompterRow*, double> tops_;  // where each row is going
    std::optional<int> focus_;
    std::optional<std::int64_t> focusId_;
    TeleprompterFocus::RowRange range_;
    std::optional<int> lastDone_;
    bool voiceOn_ = false;
    QTimer pacer_;
    QVariantAnimation motion_;
};

}  // namespace tolvex
