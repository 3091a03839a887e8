#pragma once

#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/AudioDevices.hpp"
#include "Concurrency/Task.hpp"
#include "InterpreterKit/InterpreterViewState.hpp"
#include "State/SettingsTab.hpp"

namespace tolvex {

class InterpreterActions;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class ModelsState;
class SettingsState;

// The interpreter's view, as the main window's page (embedded) or the body of its own window; the form is fixed
// when it is built. It keeps what the interpreter's views share across redraws: the page's screens and the window's
// column are rebuilt over it while these fields keep their values.
class InterpreterView : public QWidget {
    Q_OBJECT

public:
    // The translation provider in use and its labels, as the model badge last read them.
    struct Badge {
        std::string id, provider, model;
    };

    // The page's form: the page places the screens it builds over this view.
    InterpreterView(SettingsState& settings, ModelsState& models, const InterpreterObserved& observed,
                    InterpreterCommands& commands, InterpreterSpeech& speech,
                    std::function<void(SettingsTab tab)> openSettings, std::function<void()> openModels,
                    QWidget* parent = nullptr);
    ~InterpreterView() override;

    // --- The view's state ---
    bool copied = false;
    std::vector<AudioDevices::Input> devices;
    InterpreterViewState viewState;
    std::optional<bool> online;
    Badge badge;
    const bool embedded;
    std::chrono::system_clock::time_point clock = std::chrono::system_clock::now();
    bool renaming = false;
    std::string newTitle;

    // Sets `copied` and tells the views.
    void setCopied(bool copied);
    InterpreterActions& actions() const { return *actions_; }
    void openSettings(SettingsTab tab) const { openSettings_(tab); }
    void openModels() const { openModels_(); }

Q_SIGNALS:
    // `devices` was read again.
    void devicesChanged();
    // `clock` moved on (embedded only).
    void clockChanged();
    // `copied` was set.
    void copiedChanged();

protected:
    // Either form, with nothing followed yet: the own window's body reads `devices` by watchDevices().
    InterpreterView(SettingsState& settings, ModelsState& models, const InterpreterObserved& observed,
                    InterpreterCommands& commands, InterpreterSpeech& speech,
                    std::function<void(SettingsTab tab)> openSettings, std::function<void()> openModels, bool embedded,
                    QWidget* parent);

    // Reads `devices` again and follows their changes from now on.
    void watchDevices();

    // What the actions act on; the own window's body builds its parts with them too.
    SettingsState& settings_;
    ModelsState& models_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;

private:
    void followListening();

    std::function<void(SettingsTab tab)> openSettings_;
    std::function<void()> openModels_;
    std::unique_ptr<InterpreterActions> actions_;
    std::unique_ptr<AudioDevices::Changes> deviceWatch_;
    bool ticking_ = false;
    Task<void> tick_;
};

}  // namespace tolvex
