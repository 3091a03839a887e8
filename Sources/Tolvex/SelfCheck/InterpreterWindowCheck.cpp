/*
 * Runs the window check as a chain of timed steps: the optional toggle steps, then the size line,
 * the optional follow pictures and the last picture, after which the caller's `done` runs. Each
 * step passes the next one on as a callback, so the main thread stays free in between. The
 * controller, the observed state and the speech are held by reference throughout and must outlive
 * the chain.
 */
#include "SelfCheck/InterpreterWindowCheck.hpp"

#include <QWidget>

#include <filesystem>
#include <iterator>
#include <utility>

#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "InterpreterWindow/InterpreterWindowRules.hpp"

namespace tolvex::InterpreterWindowCheck {

namespace {

const char* yesNo(bool value) { return value ? "true" : "false"; }

// The window's content as a picture in the snapshot folder, when there is a window.
void capture(InterpreterWindowController& controller, const std::filesystem::path& folder, const std::string& name) {
    if (QWidget* window = controller.window())
        window->grab().save(QString::fromStdString((folder / name).string()), "PNG");
}

// Minimises the window, toggles it, and prints what became of it each time.
void toggleSteps(InterpreterWindowController& controller, const InterpreterObserved& shown, const Pause& pause,
                 const Print& print, Then then) {
    // Without a window the steps still run and print "false" where they ask for one.
    if (QWidget* window = controller.window()) window->showMinimized();
    // The one-second pauses give the window system time to carry out the change before its state
    // is read.
    pause(1.0, [&controller, &shown, pause, print, then = std::move(then)] {
        print(std::string("[toggle] minimized: ") + yesNo(controller.window() && controller.window()->isMinimized()));
        controller.toggle();
        pause(1.0, [&controller, &shown, print, then] {
            // Asked for again after the toggle, as a pointer from before it might no longer be
            // valid.
            QWidget* window = controller.window();
            print(std::string("[toggle] same window: ") + yesNo(window) + ", minimized: " +
                  yesNo(window && window->isMinimized()) + ", resume offer: " + yesNo(shown.resumeOffer().has_value()) +
                  ", sentences: " + std::to_string(shown.sentences().size()));
            then();
        });
    });
}

// The follow pictures from `picture` on, each after its wait, then `then`.
void followPictures(InterpreterWindowController& controller, const std::filesystem::path& folder, int picture,
                    const Pause& pause, Then then) {
    // The end of the recursion: with three waits, picture 3 takes no picture and goes on to
    // `then`.
    if (picture == static_cast<int>(std::size(followWaits))) {
        then();
        return;
    }
    // Each wait starts after the picture before it, so the pictures fall about 1.0, 4.5 and 8.5 s
    // after the sentence starts, all within the 9 s of highlightMs. Longer waits need a longer
    // highlight.
    pause(followWaits[picture], [&controller, folder, picture, pause, then = std::move(then)] {
        capture(controller, folder, "follow-" + std::to_string(picture + 1) + ".png");
        followPictures(controller, folder, picture + 1, pause, then);
    });
}

// After the toggle steps: the size line, the follow pictures and the window's last picture.
void lookAtWindow(InterpreterWindowController& controller, const InterpreterObserved& shown, InterpreterSpeech& speech,
                  const DebugEnvironment::Values& values, const Pause& pause, const Print& print, Then done) {
    const bool toggle = values.contains("TOLVEX_CHECK_TOGGLE");
    const bool follow = values.contains("TOLVEX_CHECK_FOLLOW");
    const auto snapshot = values.find("TOLVEX_SNAPSHOT");
    // Without the variable the pictures go into the current directory.
    const std::filesystem::path folder = snapshot == values.end() ? "." : snapshot->second;
    // An error here does not stop the check: the steps and `done` still run, and the pictures fail
    // to save.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if ((toggle || follow) && controller.window()) {
        QWidget* window = controller.window();
        // The window is not resized for this: the last size is what the rules make of 200 × 200.
        print(windowLine(window->minimumSize(), window->frameGeometry().size(),
                         InterpreterWindowRules::clamped(QSize(200, 200))));
    }
    Then last = [&controller, folder, done = std::move(done)] {
        capture(controller, folder, "interpreter.png");
        done();
    };
    // With no sentence there is nothing to follow, so the last picture is taken at once.
    if (!follow || shown.sentences().empty()) {
        last();
        return;
    }
    // Marks the newest sentence as being spoken from this moment, without playing any sound here;
    // it has to come before the first wait, which counts from it.
    speech.setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        int(shown.sentences().back().id), shown.clock().date(), highlightMs, shown.targetLang()});
    followPictures(controller, folder, 0, pause, std::move(last));
}

}  // namespace

std::string sizeText(QSize size) {
    return "(" + std::to_string(size.width()) + ".0, " + std::to_string(size.height()) + ".0)";
}

std::string windowLine(QSize minimum, QSize frame, QSize resized) {
    // Qt has one minimum for the window's content: it stands for both of the harness's minimums.
    return "[window] minSize " + sizeText(minimum) + ", contentMinSize " + sizeText(minimum) + ", frame " +
           sizeText(frame) + ", resize to 200×200 gives " + sizeText(resized);
}

void run(InterpreterWindowController& controller, const InterpreterObserved& shown, InterpreterSpeech& speech,
         const DebugEnvironment::Values& values, const Pause& pause, const Print& print, Then done) {
    // The values, the pause and the print function are copied, because after the toggle steps this
    // runs about two seconds later, when the caller's references may be gone.
    Then look = [&controller, &shown, &speech, values, pause, print, done = std::move(done)] {
        lookAtWindow(controller, shown, speech, values, pause, print, done);
    };
    // Without the toggle the look starts right here, and if there is nothing to follow either,
    // `done` runs before this function returns.
    if (values.contains("TOLVEX_CHECK_TOGGLE"))
        toggleSteps(controller, shown, pause, print, std::move(look));
    else
        look();
}

}  // namespace tolvex::InterpreterWindowCheck
