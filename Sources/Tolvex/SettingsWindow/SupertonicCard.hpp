#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

namespace tolvex {

class AppState;
class ModelDownloadRow;

// The local voice model's card (the voice and its watermark model): installed with its size and the delete confirmed
// in place; its download with progress and cancel; or not installed, with the size of all its files, the last
// failure and the download (retry) button. It shows the app state's status record of the model alone, so a download
// started anywhere shows here, and the downloads and deletions it starts outlive it.
class SupertonicCard : public QWidget {
    Q_OBJECT

public:
    explicit SupertonicCard(AppState& state, QWidget* parent = nullptr);

    // The confirmed deletion: the speech server stops, then the files go, on a job.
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
