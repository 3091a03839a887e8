#pragma once

#include <QMargins>
#include <QTextEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AIconButton.hpp"

class QWidget;

namespace tolvex {

class AKeys;
class Clock;
class DictationWatch;
class KitContext;
class Localizer;
class SettingsState;
class Spinner;

// What the text cards of the translate and correct pages share: the tools in their top trailing corner, the
// dictation button and the word count.

// The count of a card's text as "ws.words" says it: words by CJK::words, so text with Chinese or Japanese goes
// through the word breaker; the number in plain digits.
std::string wordCount(const Localizer& t, std::string_view text);
// The same for a number of words already counted.
std::string wordCount(const Localizer& t, std::int64_t count);

// A card's plain-text editor in the 16-point font: its text inset by `inset` from the card's edges (room for the
// tools above it), `lineSpacing` points between lines, Tab leaving it so the keyboard alone reaches every control.
class CardEditor : public QTextEdit {
public:
    CardEditor(QMargins inset, double lineSpacing, const std::string& accessibleName, QWidget* parent = nullptr);

    // Writes a text from elsewhere, unless the editor holds it already: typing keeps its caret and undo steps.
    void showText(const QString& text);

private:
    double lineSpacing_;
};

// Paste, always there, and clear, shown only while the caller has something to clear.
class CardTools : public QWidget {
    Q_OBJECT

public:
    CardTools(const KitContext& ui, std::function<void()> paste, std::function<void()> clear,
              QWidget* parent = nullptr);

    AIconButton* pasteButton() const { return paste_; }
    AIconButton* clearButton() const { return clear_; }
    void setClearShown(bool shown);

private:
    AIconButton* paste_;
    AIconButton* clear_;
};

// The mark a copy button shows: on at each copy, off 1.5 s later; a second copy in that time starts another timer,
// and the first to end clears the mark. The timers stop with the mark.
class CopyMark {
public:
    static constexpr auto shownFor = std::chrono::milliseconds(1500);

    // `show` is told each change of the mark, on the main thread while `owner` exists.
    CopyMark(QObject* owner, std::function<void(bool copied)> show);
    ~CopyMark();

    // Clears the clipboard, puts `text` on it as plain text, and marks the copy.
    void copy(const std::string& text, Clock& clock);
    bool copied() const { return copied_; }

private:
    void set(bool copied);

    QObject* owner_;
    std::function<void(bool)> show_;
    bool copied_ = false;
    std::vector<Task<void>> timers_;
};

// Starts and stops a dictation into the main window, following the service's phase: a stop icon while it
// records, a spinner (and no clicks) while it transcribes, else the microphone.
class MicButton : public AIconButton {
    Q_OBJECT

public:
    MicButton(const KitContext& ui, const SettingsState& settings, DictationWatch& watch, QWidget* parent = nullptr);

    Spinner* spinner() const { return spinner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    const KitContext& ui_;
    DictationWatch& watch_;
    Spinner* spinner_;
};

// The primary button that starts a page's job: its title with the Ctrl ↵ caps, or a spinner and the running title
// while the job runs ("main.translate" and "main.translating" unless told). Ctrl+Return anywhere in its window
// presses it while it is enabled. Its anchor is the idle title's key.
class TranslateButton : public AButton {
    Q_OBJECT

public:
    struct Titles {
        std::string idle = "main.translate";
        std::string running = "main.translating";
    };

    TranslateButton(const KitContext& ui, QWidget* parent = nullptr) : TranslateButton(ui, Titles{}, parent) {}
    TranslateButton(const KitContext& ui, Titles titles, QWidget* parent = nullptr);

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

    const KitContext& ui_;
    Titles titles_;
    bool running_ = false;
    AKeys* keys_;
    Spinner* spinner_;
};

}  // namespace tolvex
