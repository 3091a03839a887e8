#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

namespace tolvex {

class AppState;
class ModelDownloadRow;

// The local speech-recognition model's card: installed with its size and the delete confirmed in place; its
// download with progress and cancel; or missing, with its size, the last failure and the download (retry) button.
// It shows the app state's status record of the model alone, so a download started anywhere shows here, and the
// downloads and deletions it starts outlive it.
class WhisperModelCard : public QWidget {
    Q_OBJECT

public:
    explicit WhisperModelCard(AppState& state, QWidget* parent = nullptr);

    // The confirmed deletion: ends a running dictation and the recognition server, removes the files on a job and
    // then has dictation applied again.
    void remove();
    bool confirming() const { return confirmDelete_; }

private:
    void refresh();
    void rebuild();
    QWidget* installedView();
    QWidget* missingView();
    std::string progressText() const;

    AppState& state_;
    bool confirmDelete_ = false;
    QPointer<QWidget> body_;
    QPointer<ModelDownloadRow> progress_;
    std::optional<std::string> shape_;  // what the body was built for
};

}  // namespace tolvex
