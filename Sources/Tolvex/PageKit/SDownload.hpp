#pragma once

#include <QWidget>

#include <string>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

class ABar;
class AButton;
class InterfaceState;
class KitLabel;
class ModelsState;
class PausedDownloadRow;
class SettingsState;

// The download control of an engine's local model, at the right end of its row: "s.mo.download" with the model's
// size; while the engine's manager downloads it, the percentage, a bar and "voice.cancel"; or, when a stopped
// download left its partial files, what they hold with Resume and Remove; after a failure, what went wrong and the
// way on, with the button saying "download.retry" when trying again is that way. Everything it shows
// comes from the models' status record of the engine, read again whenever that record changes.
class SDownload : public QWidget {
    Q_OBJECT

public:
    SDownload(const InterfaceState& ui, ModelsState& models, SettingsState& settings, ModelEngine engine,
              QWidget* parent = nullptr);

    // Starts the download of the engine's model on a job of the models (downloads block their thread); its
    // progress and its end come back only through the status record. A recognition model that ends installed has
    // "dictationEnabled" applied again, now that a local recogniser exists.
    void download();

    // The parts, for tests: the download button is shown while no download runs, the others while one does.
    AButton* downloadButton() const { return download_; }
    AButton* cancelButton() const { return cancel_; }
    ABar* bar() const { return bar_; }
    PausedDownloadRow* pausedRow() const { return paused_; }
    KitLabel* failureLabel() const { return failure_; }
    std::string percentage() const;

private:
    void redraw();

    const InterfaceState& ui_;
    ModelsState& models_;
    SettingsState& settings_;
    const ModelEngine engine_;
    KitLabel* failure_;
    AButton* download_;
    QWidget* progress_;
    KitLabel* percent_;
    ABar* bar_;
    AButton* cancel_;
    PausedDownloadRow* paused_;
};

}  // namespace tolvex
