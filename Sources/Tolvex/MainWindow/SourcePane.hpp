#pragma once

#include <QWidget>

#include "PageKit/TextCardTools.hpp"

namespace tolvex {

class DictationWatch;
class InterfaceState;
class KitLabel;
class MicButton;
class JobStopButton;
class SettingsState;
class TranslateButton;
class TranslateDesk;

// The translate page's source card: the editor of the text to translate under the paste and clear tools, and a
// toolbar with the dictation button, the word count, the Stop of a running job and the translate button. Editing only
// changes the source.
class SourcePane : public QWidget {
    Q_OBJECT

public:
    // No dictation button without `dictation`.
    SourcePane(const InterfaceState& ui, const SettingsState& settings, TranslateDesk& desk, DictationWatch* dictation,
               QWidget* parent = nullptr);

    QTextEdit* editor() const { return editor_; }
    KitLabel* placeholder() const { return placeholder_; }
    CardTools* tools() const { return tools_; }
    KitLabel* counts() const { return counts_; }
    MicButton* micButton() const { return mic_; }
    JobStopButton* stopButton() const { return stop_; }
    TranslateButton* translateButton() const { return translate_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void edited();
    void paste();

    const InterfaceState& ui_;
    TranslateDesk& desk_;
    CardEditor* editor_;
    KitLabel* placeholder_;
    CardTools* tools_;
    MicButton* mic_ = nullptr;
    KitLabel* counts_;
    JobStopButton* stop_;
    TranslateButton* translate_;
};

}  // namespace tolvex
