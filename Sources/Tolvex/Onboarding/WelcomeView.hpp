#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "Onboarding/WelcomeFlow.hpp"
#include "Onboarding/WelcomeMode.hpp"

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class ModelJobs;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WelcomeStepPage;
class WorkspaceRoute;

// The content of the welcome window: the steps bar, the current step and the footer, over the kit's background,
// built from its flow. It shows them again whenever the flow's step or choice, a setting, a model's status or a
// measurement changes. Main thread only.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    using Keys = WelcomeFlow::Keys;

    // The width of a step's content, and the side margins around it: full where the window has room, at least the
    // minimum on a small screen.
    static constexpr int contentWidth = 900;
    static constexpr int fullSide = 150;
    static constexpr int minimumSide = 24;

    // `finish` ends the flow with the changed keys; `saved` reports keys changed while it goes on.
    WelcomeView(const InterfaceState& ui, SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace,
                ServiceLinks& links, std::optional<WelcomeMode> mode, WelcomeStep step,
                std::function<void(const Keys&)> finish, std::function<void(const Keys&)> saved, ModelJobs& downloads,
                QWidget* parent = nullptr);

    WelcomeFlow& flow() { return flow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitMargins();
    void rebuild();
    void refreshLive();
    WelcomeStepPage* page();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    const ServiceLinks& links_;
    WelcomeFlow flow_;

    QWidget* background_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* stack_ = nullptr;        // the steps bar and the step, inside the scroll area
    QVBoxLayout* footerStack_ = nullptr;  // the footer, below it
    QPointer<QAbstractButton> mainButton_;
    QPointer<WelcomeStepPage> page_;
};

}  // namespace tolvex
