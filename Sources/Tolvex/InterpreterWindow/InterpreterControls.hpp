#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "Audio/AudioDevices.hpp"
#include "Kit/DS/DSOption.hpp"

namespace tolvex {

class InterfaceState;
class InterpreterCommands;
class InterpreterObserved;
class KitContext;
class SettingsState;

// The own window's controls: the sound to listen to with Start, or Mute and Stop while a run starts or listens,
// over the pair of languages. Every control acts on the service at once; the rows are built again from the
// service whenever what they show changes.
class InterpreterControls : public QWidget {
    Q_OBJECT

public:
    InterpreterControls(const InterfaceState& ui, const SettingsState& settings, const InterpreterObserved& observed,
                        InterpreterCommands& commands, QWidget* parent = nullptr);

    // The input devices offered besides the computer's sound and the default microphone.
    void setDevices(std::vector<AudioDevices::Input> devices);
    const std::vector<AudioDevices::Input>& devices() const { return devices_; }

    // The sources offered: the computer's sound, the default microphone, then, after a separator, each device.
    static std::vector<DSOption<std::string>> sourceOptions(const KitContext& kit,
                                                            const std::vector<AudioDevices::Input>& devices);
    // The mute button's tooltip: its label, the hint and the mute hotkey's caps when there is one.
    static std::string muteToolTip(const KitContext& kit, const SettingsState& settings, bool muted);

private:
    void rebuild();
    QWidget* sourceRow();
    QWidget* languageRow();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    std::vector<AudioDevices::Input> devices_;
    QPointer<QWidget> rows_;
};

}  // namespace tolvex
