#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AIconButton.hpp"

class QWidget;

namespace tolvex {

class AKeys;
class AppState;
class DictationWatch;
class Localizer;
class Spinner;

// What the text cards of the translate and correct pages share: the tools in their top trailing corner, the
// dictation button and the word count.

// The count of a card's text as "ws.words" says it: words by CJK::words, so text with Chinese or Japanese goes
// through the word breaker; the number in plain digits.
std::string wordCount(const Localizer& t, std::string_view text);

// Paste, always there, and clear, shown only while the caller has something to clear.
class CardTools : public QWidget {
    Q_OBJECT

public:
    CardTools(AppState& state, std::function<void()> paste, std::function<void()> clear, QWidget* parent = nullptr);

    AIconButton* pasteButton() const { return paste_; }
    AIconButton* clearButton() const { return clear_; }
    void setClearShown(bool shown);

private:
    AIconButton* paste_;
    AIconButton* clear_;
};

// Starts and stops a dictation into the main window, following the service's phase: a stop icon while it
// records, a spinner (and no clicks) while it transcribes, else the microphone.
class MicButton : public AIconButton {
    Q_OBJECT

public:
    MicButton(AppState& state, DictationWatch& watch, QWidget* parent = nullptr);

    Spinner* spinner() const { return spinner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    AppState& state_;
    DictationWatch& watch_;
    Spinner* spinner_;
};

// The primary button that translates: "main.translate" with the Ctrl ↵ caps, or a spinner and "main.translating"
// while a job runs. Ctrl+Return anywhere in its window presses it while it is enabled.
class TranslateButton : public AButton {
    Q_OBJECT

public:
    TranslateButton(AppState& state, QWidget* parent = nullptr);

    void setRunning(bool running);
    bool isRunning() const { return running_; }
    AKeys* keys() const { return keys_; }
    Spinner* spinner() const { return spinner_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* extra() const;
    void place();

    AppState& state_;
    bool running_ = false;
    AKeys* keys_;
    Spinner* spinner_;
};

}  // namespace tolvex
