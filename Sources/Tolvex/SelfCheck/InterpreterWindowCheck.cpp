#include "SelfCheck/InterpreterWindowCheck.hpp"

#include <QWidget>

#include <filesystem>

#include "InterpreterService/InterpreterService.hpp"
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

void toggleSteps(InterpreterWindowController& controller, InterpreterService& service,
                 const std::function<void(double seconds)>& pause,
                 const std::function<void(const std::string&)>& print) {
    if (QWidget* window = controller.window()) window->showMinimized();
    pause(1.0);
    print(std::string("[toggle] minimized: ") + yesNo(controller.window() && controller.window()->isMinimized()));
    controller.toggle();
    pause(1.0);
    QWidget* window = controller.window();
    print(std::string("[toggle] same window: ") + yesNo(window) + ", minimized: " +
          yesNo(window && window->isMinimized()) + ", resume offer: " + yesNo(service.resumeOffer().has_value()) +
          ", sentences: " + std::to_string(service.sentences().size()));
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

void run(InterpreterWindowController& controller, InterpreterService& service, const DebugEnvironment::Values& values,
         const std::function<void(double seconds)>& pause, const std::function<void(const std::string&)>& print) {
    const bool toggle = values.contains("TOLVEX_CHECK_TOGGLE");
    const bool follow = values.contains("TOLVEX_CHECK_FOLLOW");
    if (toggle) toggleSteps(controller, service, pause, print);
    const auto snapshot = values.find("TOLVEX_SNAPSHOT");
    const std::filesystem::path folder = snapshot == values.end() ? "." : snapshot->second;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if ((toggle || follow) && controller.window()) {
        QWidget* window = controller.window();
        print(windowLine(window->minimumSize(), window->frameGeometry().size(),
                         InterpreterWindowRules::clamped(QSize(200, 200))));
    }
    if (follow && !service.sentences().empty()) {
        InterpreterSpeech& speech = service.speech();
        speech.setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
            int(service.sentences().back().id), service.clock().date(), highlightMs, service.targetLang()});
        for (int picture = 0; picture < 3; ++picture) {
            pause(followWaits[picture]);
            capture(controller, folder, "follow-" + std::to_string(picture + 1) + ".png");
        }
    }
    capture(controller, folder, "interpreter.png");
}

}  // namespace tolvex::InterpreterWindowCheck
