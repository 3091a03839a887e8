#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tolvex {

class AccountState;
class FirstThatFits;
class InterfaceState;
class InterpreterActions;
class InterpreterCommands;
class InterpreterObserved;
class InterpreterView;
class ModelBadge;
class ModelsState;
class ServiceLinks;
class SettingsState;

// The own window's top bar: the model badge, the teleprompter button (labelled where there is room, else an icon)
// and the tool capsule: text smaller and larger, keep on top, copy the translation, start anew. The window manager
// draws the window's buttons in its own title bar, so the bar starts as the controls row does. The capsule is built
// again after every settings save and copy, so its pin and copy mark show what holds now.
class InterpreterHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 40;
    static constexpr int leadingInset = 12;
    static constexpr int trailingInset = 8;
    static constexpr int capsuleHeight = 30;
    static constexpr int toolSize = 26;

    // `view` and `actions` must outlive the header; `openSettings` runs on a click of the badge.
    InterpreterHeader(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                      ServiceLinks& links, const AccountState& account, const InterpreterObserved& observed,
                      InterpreterCommands& commands, InterpreterView& view, InterpreterActions& actions,
                      std::function<void()> openSettings, QWidget* parent = nullptr);

    ModelBadge* badge() const { return badge_; }
    FirstThatFits* teleprompter() const { return teleprompter_; }
    QWidget* capsule() const { return capsule_; }
    // Shows the copy mark as the view's `copied` holds it.
    void refreshTools();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* teleprompterForms();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    ServiceLinks& links_;
    InterpreterCommands& commands_;
    InterpreterView& view_;
    InterpreterActions& actions_;
    ModelBadge* badge_ = nullptr;
    FirstThatFits* teleprompter_ = nullptr;
    QWidget* capsule_ = nullptr;
    QPointer<QWidget> tools_;
};

}  // namespace tolvex
