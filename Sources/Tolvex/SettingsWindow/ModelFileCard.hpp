#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "ModelFiles/DeviceSpeed.hpp"

class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class ModelDownloadRow;
class ModelsState;
class ServiceLinks;
class SettingsState;

// A local model's card over the models' status record of its files: installed, with the delete confirmed in
// place; downloading, with progress and cancel; or missing. It shows the record alone, so a download started anywhere
// shows here, and the downloads and deletions it starts outlive it. A card for one engine gives the record, the
// installed and the missing views; the body is made anew when its state, its failure or the confirmation changes,
// and the progress alone moves in place.
class ModelFileCard : public QWidget {
    Q_OBJECT

public:
    // The confirmed deletion through the engine's model actions (its server first, then the files, on a job).
    void remove();
    bool confirming() const { return confirmDelete_; }

protected:
    // What the card reads of its engine's status record.
    struct Files {
        bool installed = false;
        bool downloading = false;
        std::int64_t received = 0;
        std::int64_t total = 0;
        std::optional<std::int64_t> paused{};  // what a stopped download left on disk, when it left partial files
    };
    struct Look {
        ModelEngine engine;
        const char* name;             // the body's object name
        const char* downloadingText;  // the progress line's text key, with "received" and "total"
        int spacing;                  // inside the body
    };

    ModelFileCard(const InterfaceState& ui, ModelsState& models, SettingsState& settings, const ServiceLinks& links,
                  Look look, QWidget* parent);

    virtual Files files() const = 0;
    virtual QWidget* installedView() = 0;
    virtual QWidget* missingView() = 0;

    // Follows the status record; the card's constructor connects it to the record's signal.
    void refresh();
    void rebuild();
    // The delete button, or the confirmation asking `confirmText` with Cancel and Delete.
    QWidget* deleteControls(const std::string& confirmText);
    // Adds to the missing view's `column` its download button titled `title`, or, when a stopped download left
    // partial files, what they hold with Resume (the same download) and Remove across the width.
    void addDownloadControl(QVBoxLayout* column, const std::string& title);

    const InterfaceState& ui_;
    ModelsState& models_;

private:
    std::string progressText() const;

    SettingsState& settings_;
    const ServiceLinks& links_;
    Look look_;
    bool confirmDelete_ = false;
    QPointer<QWidget> body_;
    QPointer<ModelDownloadRow> progress_;
    std::optional<std::string> shape_;  // what the body was built for
};

}  // namespace tolvex
