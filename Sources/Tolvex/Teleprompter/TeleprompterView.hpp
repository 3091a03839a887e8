#pragma once

#include <QWidget>

#include <functional>

#include "App/Skin.hpp"
#include "Teleprompter/TeleprompterPacing.hpp"

namespace tolvex {

class InterfaceState;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterSpeech;
class ModelsState;
class ResizeGrip;
class ServiceLinks;
class SettingsState;
class TeleprompterLines;
class TeleprompterToolbar;
class WorkspaceRoute;

// The whole content of the teleprompter's panel: the toolbar on top and the lines area below it, on a rounded
// ground at the chosen opacity with a hairline border. Dragging the ground moves the panel; the grip in the
// bottom-right corner (also in a right-to-left interface) resizes it with its top-left corner kept. The pacing's
// state lives as long as this view.
class TeleprompterView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize floor{520, 120};
    static constexpr int gripSide = 22;
    static constexpr int gripPadding = 2;

    TeleprompterView(const InterfaceState& ui, SettingsState& settings, const ModelsState& models, ServiceLinks& links,
                     WorkspaceRoute& workspace, const InterpreterObserved& observed, InterpreterCommands& commands,
                     InterpreterSpeech& speech, std::function<void()> fullWindow, QWidget* parent = nullptr);

    // Whether the window that holds `inside` lets the desktop show through it: translucent, as it is made only where
    // a compositor runs. Otherwise the ground is painted whole and its opacity changes nothing.
    static bool seeThrough(const QWidget& inside);
    // The corner radius of the ground in a skin.
    static double cornerRadius(Skin skin);
    double cornerRadius() const;

    TeleprompterToolbar* toolbar() const { return toolbar_; }
    TeleprompterLines* lines() const { return lines_; }
    ResizeGrip* grip() const { return grip_; }
    const TeleprompterPacing& pacing() const { return pacing_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const InterfaceState& ui_;
    const SettingsState& settings_;
    TeleprompterPacing pacing_;
    TeleprompterToolbar* toolbar_;
    TeleprompterLines* lines_;
    ResizeGrip* grip_;
};

}  // namespace tolvex
