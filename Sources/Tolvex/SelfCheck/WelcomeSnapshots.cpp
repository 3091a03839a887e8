/*
 * Pictures the welcome window one step at a time. plan() turns the switch's value into a list of
 * shots; take() opens the window for the next shot and waits, and capture() saves it and calls
 * take() again. The shared Run carries the list and the position through the waits. When the shots
 * are used up or the controller is gone, `done` is called, once.
 */
#include "SelfCheck/WelcomeSnapshots.hpp"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "Onboarding/WelcomeView.hpp"
#include "Onboarding/WelcomeWindowController.hpp"

namespace tolvex::WelcomeSnapshots {

std::vector<Shot> plan(std::string_view value) {
    const auto mode = welcomeModeOf(value);
    // A value that names no mode gives a single shot: the mode step with no mode chosen.
    if (!mode) return {{std::nullopt, WelcomeStep::mode, "welcome-none-mode.png"}};
    std::vector<Shot> shots;
    for (const auto step : welcomeSteps) {
        shots.push_back(
            {mode, step, "welcome-" + std::string(rawValue(*mode)) + "-" + std::string(rawValue(step)) + ".png"});
    }
    return shots;
}

namespace {

struct Run {
    QPointer<WelcomeWindowController> controller;
    std::filesystem::path folder;
    std::vector<Shot> shots;
    std::size_t next = 0;
    std::function<void()> done;
    std::chrono::milliseconds pause;
};

void take(const std::shared_ptr<Run>& run);

// Pictures the open view, the title bar left out, then goes on with the next step.
void capture(const std::shared_ptr<Run>& run) {
    // A missing controller or view skips the picture, but the position still moves on, so the run
    // cannot stick at one shot.
    if (run->controller) {
        if (QWidget* view = run->controller->view())
            view->grab().save(QString::fromStdString((run->folder / run->shots[run->next].file).string()), "PNG");
    }
    ++run->next;
    take(run);
}

void take(const std::shared_ptr<Run>& run) {
    if (run->next >= run->shots.size() || !run->controller) return run->done();
    const auto& shot = run->shots[run->next];
    if (QWidget* window = run->controller->window()) window->close();
    run->controller->show(shot.mode, shot.step, true);
    // A picture shows the window at its full size, whatever the screen leaves it.
    if (QWidget* window = run->controller->window())
        window->resize(WelcomeWindowController::width, WelcomeWindowController::height);
    // The pause gives the event loop time to lay out and paint the new step before it is grabbed.
    QTimer::singleShot(run->pause, [run] { capture(run); });
}

}  // namespace

void run(WelcomeWindowController& controller, const std::string& folder, std::string_view value,
         std::function<void()> done, std::chrono::milliseconds pause) {
    // With an error code given, a folder that cannot be made does not throw, and the run still
    // reaches `done`.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    take(std::make_shared<Run>(Run{&controller, folder, plan(value), 0, std::move(done), pause}));
}

}  // namespace tolvex::WelcomeSnapshots
