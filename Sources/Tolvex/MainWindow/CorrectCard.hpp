#pragma once

#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "MainWindow/WordTally.hpp"
#include "PageKit/TextCardTools.hpp"

class QScrollArea;

namespace tolvex {

class AButton;
class AIconButton;
class AStrip;
class CardTools;
class CorrectDesk;
class CorrectionsText;
class DictationWatch;
class InterfaceState;
class KitLabel;
class MicButton;
class ModelsState;
class JobStopButton;
class SettingsState;
class TranslateButton;
class WorkspaceRoute;

// The correct page's text card, in one of three faces: the editor of the text to check, the busy line while a
// check runs, or the corrected text with its changes marked as links that accept them. A click on the corrected
// text, not on a link, opens it in the editor. Under it: the failure strip, and a bar with the dictation button, the
// counts, the Stop of a running check, and either the check button or the check-again, accept-all and copy controls.
class CorrectCard : public QWidget {
    Q_OBJECT

public:
    enum class Face { editor, busy, result };

    // No dictation button without `dictation`.
    CorrectCard(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                WorkspaceRoute& workspace, CorrectDesk& desk, DictationWatch* dictation, QWidget* parent = nullptr);

    Face face() const;
    QTextEdit* editor() const { return editor_; }
    KitLabel* placeholder() const { return placeholder_; }
    QWidget* busyLine() const { return busy_; }
    KitLabel* busyText() const { return busyText_; }
    QScrollArea* resultArea() const { return resultArea_; }
    // None outside the result face.
    CorrectionsText* correctedText() const { return text_; }
    AStrip* errorBox() const { return errorBox_; }
    CardTools* tools() const { return tools_; }
    MicButton* micButton() const { return mic_; }
    KitLabel* counts() const { return counts_; }
    AIconButton* checkAgainButton() const { return checkAgain_; }
    AIconButton* acceptAllButton() const { return acceptAll_; }
    AButton* copyButton() const { return copy_; }
    JobStopButton* stopButton() const { return stop_; }
    TranslateButton* checkButton() const { return check_; }
    bool copied() const { return copyMark_.copied(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeArea();
    QWidget* makeBar(DictationWatch* dictation);
    void follow();
    void showText();
    void showError(const std::optional<std::string>& error);
    void paste();
    void placeInArea();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    WorkspaceRoute& workspace_;
    CorrectDesk& desk_;
    QWidget* area_ = nullptr;
    CardEditor* editor_ = nullptr;
    KitLabel* placeholder_ = nullptr;
    QWidget* busy_ = nullptr;
    KitLabel* busyText_ = nullptr;
    QScrollArea* resultArea_ = nullptr;
    QWidget* textHolder_ = nullptr;
    CorrectionsText* text_ = nullptr;
    // What the shown text was drawn from: the diff's version, accepted, skipped, changes shown.
    std::optional<std::tuple<int, std::set<int>, std::set<int>, bool>> textFor_;
    QWidget* errorRow_ = nullptr;
    AStrip* errorBox_ = nullptr;
    std::optional<std::string> shownError_;
    CardTools* tools_ = nullptr;
    MicButton* mic_ = nullptr;
    KitLabel* counts_ = nullptr;
    AIconButton* checkAgain_ = nullptr;
    AIconButton* acceptAll_ = nullptr;
    AButton* copy_ = nullptr;
    JobStopButton* stop_ = nullptr;
    TranslateButton* check_ = nullptr;
    CopyMark copyMark_;
    WordTally words_;
    std::string editorShows_;  // the desk's text the editor was last given
};

}  // namespace tolvex
