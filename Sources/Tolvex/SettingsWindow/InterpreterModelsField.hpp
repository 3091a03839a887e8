#pragma once

#include <QWidget>

namespace tolvex {

class InterfaceState;
class ModelsState;
class SettingsDraft;

// Where the interpreter's models run, on this computer or in the cloud (its translation, recognition and voice
// move together), and in the cloud its quality, which decides whether the cloud voice speaks. On this computer it
// tells how fast the recognition model was measured on the device the draft would pick, when that is tight or too
// slow. Every choice goes into the draft; it is drawn again when the draft or the speed records change. Main
// thread only; the interface, the models and the draft must outlive it.
class InterpreterModelsField : public QWidget {
    Q_OBJECT

public:
    InterpreterModelsField(const InterfaceState& ui, const ModelsState& models, SettingsDraft& draft,
                           QWidget* parent = nullptr);

private:
    void rebuild();
    QWidget* runsOn(bool cloud, bool extra);
    QWidget* quality(bool cloud, bool extra);
    // The speed note of the local recognition; null when there is nothing to say.
    QWidget* whisperNote() const;
    void choose(bool cloud, bool extra);

    const InterfaceState& ui_;
    const ModelsState& models_;
    SettingsDraft& draft_;
    QWidget* content_ = nullptr;
};

}  // namespace tolvex
