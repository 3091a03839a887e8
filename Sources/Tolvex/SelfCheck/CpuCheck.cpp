#include "SelfCheck/CpuCheck.hpp"

#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "SelfCheck/DebugNumbers.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/SnapshotSize.hpp"
#include "SelfCheck/TranscriptTraces.hpp"
#include "SelfCheck/WindowCapture.hpp"
#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex::CpuCheck {

namespace {

double seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// One check from the loaded session to the quit request, kept alive by the waits that go on with it.
struct CpuRun {
    Parts parts;
    DebugSystem system;
    std::string folder;
    std::unique_ptr<QTimer> ticks;  // the live traffic's, while it runs

    void finish() {
        ticks.reset();
        system.terminate();
    }
    void capture(QWidget* widget, const std::string& name) const { WindowCapture::save(widget, folder, name); }
};

bool visible(const QWidget* widget) { return widget && widget->isVisible(); }

void teleprompterSteps(const std::shared_ptr<CpuRun>& run) {
    run->parts.teleprompter->show();
    run->system.pause(teleprompterSettle, [run] {
        TeleprompterController& teleprompter = *run->parts.teleprompter;
        run->capture(teleprompter.panel.get(), "teleprompter.png");
        QWidget* own = run->parts.window.window();
        run->system.print(shownLine(visible(teleprompter.panel.get()), own && !own->isVisible()));
        teleprompter.showFullWindow();
        run->system.pause(fullWindowSettle, [run] {
            run->system.print(
                backLine(visible(run->parts.fullWindow()), !visible(run->parts.teleprompter->panel.get())));
            run->finish();
        });
    });
}

void measure(const std::shared_ptr<CpuRun>& run, const DebugEnvironment::Values& values) {
    InterpreterService& interpreter = run->parts.interpreter;
    const auto& sentences = interpreter.sentences();
    const auto& spoken = sentences[spokenIndex(sentences.size(), speakBack(values))];
    interpreter.speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        static_cast<int>(spoken.id), interpreter.clock().date(), highlightMs, interpreter.targetLang()});
    if (QWidget* window = run->parts.window.window(); window && values.contains("TOLVEX_CHECK_APPEND"))
        run->ticks =
            TranscriptTraces::start(window, interpreter, interpreter.speech(), run->system.pause, run->system.print);
    const double before = run->parts.cpuSeconds();
    run->system.pause(measuredSeconds, [run, before] {
        const double spent = run->parts.cpuSeconds() - before;
        run->system.print(measuredLine(run->parts.interpreter.sentences().size(), percent(spent)));
        run->capture(run->parts.window.window(), "interpreter.png");
        if (run->parts.teleprompter)
            teleprompterSteps(run);
        else
            run->finish();
    });
}

}  // namespace

long long speakBack(const DebugEnvironment::Values& values) {
    const auto found = values.find("TOLVEX_CHECK_SPEAK_BACK");
    if (found == values.end()) return 0;
    std::string_view text = found->second;
    // from_chars takes a minus sign only; a plus sign is as good here.
    if (text.starts_with('+') && !text.substr(1).starts_with('-')) text.remove_prefix(1);
    long long back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    return error == std::errc() && end == text.data() + text.size() ? back : 0;
}

std::size_t spokenIndex(std::size_t count, long long back) {
    const long long last = static_cast<long long>(count) - 1;
    // A negative count back would point past the last sentence: the last one is spoken instead.
    return static_cast<std::size_t>(std::clamp(last - back, 0LL, last));
}

long long percent(double cpuSeconds) { return std::llround(cpuSeconds * 10); }

double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string notFoundLine(const std::string& id) { return "[cpu] session " + id + " not found"; }

std::string measuredLine(std::size_t sentences, long long percent) {
    return "[cpu] " + std::to_string(sentences) +
           " sentences, a word highlighted for 10 s: " + std::to_string(percent) + " % of a core";
}

std::string shownLine(bool panelShown, bool fullWindowHidden) {
    return "[teleprompter] shown " + DebugNumbers::yesNo(panelShown) + ", full window hidden " +
           DebugNumbers::yesNo(fullWindowHidden);
}

std::string backLine(bool fullWindowShown, bool panelHidden) {
    return "[teleprompter] back: full window " + DebugNumbers::yesNo(fullWindowShown) + ", teleprompter hidden " +
           DebugNumbers::yesNo(panelHidden);
}

void run(const std::string& id, const std::string& folder, const Parts& parts, const DebugSystem& system) {
    const auto values = system.environment();
    parts.window.open();
    SnapshotSize::resize(parts.window.window(), values);
    parts.interpreter.loadSession(id);
    auto run = std::make_shared<CpuRun>(CpuRun{parts, system, folder, nullptr});
    system.pause(settleSeconds, [run, id, values] {
        if (!run->parts.interpreter.sentences().empty()) return measure(run, values);
        run->system.print(notFoundLine(id));
        run->capture(run->parts.window.window(), "interpreter.png");
        run->finish();
    });
}

}  // namespace tolvex::CpuCheck
