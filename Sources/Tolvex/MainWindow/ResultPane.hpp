#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "PageKit/TextCardTools.hpp"

class QHBoxLayout;
class QScrollArea;

namespace tolvex {

class ABar;
class KeysText;
class Localizer;
class SettingsStore;
class AButton;
class AIconButton;
class AStrip;
class InterfaceState;
class KitContext;
class KitLabel;
class KitText;
class ModelsState;
class ServiceLinks;
class SettingsState;
class TranslateDesk;
class WorkspaceRoute;

// The key caps of the quick-translate hotkey ("hotkey"); none when it is missing or not text.
std::vector<std::string> quickTranslateKeycaps(const SettingsStore& settings, const Localizer& t);

// A failure box: an AStrip of kind bad with the title over the message, and the button that opens the models
// settings in the window. The correct page shows its own title in one.
AStrip* makeErrorBox(const KitContext& kit, WorkspaceRoute& workspace, const std::string& title,
                     const std::string& message, QWidget* parent = nullptr);

// The translate page's result card: the chunk strip of a long job, then either the empty state (nothing typed,
// nothing asked) or the answer area (the failure, the translation in its own reading direction, the working line,
// or "main.empty") with the time taken and the speak and copy tools under it.
class ResultPane : public QWidget {
    Q_OBJECT

public:
    static constexpr auto copiedFor = CopyMark::shownFor;

    ResultPane(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
               const ServiceLinks& links, WorkspaceRoute& workspace, TranslateDesk& desk, QWidget* parent = nullptr);
    ~ResultPane() override;

    // Speaks the text in the language; runs on a worker. When empty, the interpreter's voice reads it, when there is
    // an interpreter service: the service is looked up at each press, on the main thread that owns the link.
    std::function<void(const std::string& text, const std::string& lang, std::stop_token stop)> speak;

    QWidget* progressStrip() const { return strip_; }
    KitLabel* chunkLabel() const { return chunk_; }
    KitLabel* percentLabel() const { return percent_; }
    ABar* progressBar() const { return bar_; }
    QWidget* emptyState() const { return empty_; }
    QScrollArea* answerArea() const { return answer_; }
    AStrip* errorBox() const { return errorBox_; }
    KitText* resultText() const { return result_; }
    QWidget* workingLine() const { return working_; }
    KitLabel* noResult() const { return noResult_; }
    KitLabel* doneIn() const { return doneIn_; }
    AIconButton* speakButton() const { return speakButton_; }
    AButton* copyButton() const { return copy_; }
    AButton* pasteButton() const { return paste_; }
    bool copied() const { return copyMark_.copied(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeStrip();
    QWidget* makeEmptyState();
    QWidget* makeAnswer();
    QWidget* makeToolsRow();
    void follow();
    // A new quick-translate hotkey shows in the empty state's hint.
    void followHotkey();
    void showError(const std::optional<std::string>& error);
    void setCopied(bool copied);
    void speakResult();
    void pasteAndTranslate();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    const ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    TranslateDesk& desk_;
    QWidget* strip_ = nullptr;
    KitLabel* chunk_ = nullptr;
    KitLabel* percent_ = nullptr;
    ABar* bar_ = nullptr;
    QWidget* empty_ = nullptr;
    AButton* paste_ = nullptr;
    QHBoxLayout* hintRow_ = nullptr;
    KeysText* hint_ = nullptr;
    std::vector<std::string> hintKeys_;
    QScrollArea* answer_ = nullptr;
    QWidget* answerColumn_ = nullptr;
    AStrip* errorBox_ = nullptr;
    std::optional<std::string> shownError_;
    KitText* result_ = nullptr;
    QWidget* working_ = nullptr;
    KitLabel* workingText_ = nullptr;
    KitLabel* noResult_ = nullptr;
    QWidget* tools_ = nullptr;
    KitLabel* doneIn_ = nullptr;
    AIconButton* speakButton_ = nullptr;
    AButton* copy_ = nullptr;
    CopyMark copyMark_;
    // Each reading aloud; stopped when the pane goes.
    std::vector<Task<void>> readings_;
};

}  // namespace tolvex
