/*
 * Fills the self-check record with working calls for X11, Qt, the shared HTTP session and the
 * outsound helper. Waits and blocking work go through one MainCalls object shared by the stored
 * closures: a worker computes a value, then a second closure receives it. Calls that touch
 * windows, the screen or the pointer act directly on the calling thread. The clock is held by
 * reference in the waits, the time reading and the whisper download.
 */
#include "SelfCheck/DebugPlatform.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "App/HelperBinaries.hpp"
#include "Audio/AudioProcesses.hpp"
#include "Concurrency/MainCalls.hpp"
#include "Net/HTTP.hpp"
#include "Net/NetworkErrors.hpp"
#include "SelfCheck/DebugSystem.hpp"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>

namespace tolvex {

namespace {

// The floor at zero turns a wait of -1 into 0. A NaN becomes 0 as well, because std::max keeps its
// first argument when the comparison is false.
Clock::Duration durationOf(double seconds) {
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

// A fetch's answer, carried from the worker to the main thread.
struct Fetched {
    HttpData data;
    std::exception_ptr failure;
};

// 0 stands for several cases: no Qt application, a platform other than X11, no display, or a
// pointer on another screen than the root window's, for which XQueryPointer answers False. A
// caller cannot tell these from a pointer with nothing held down. Shift held with the first button
// gives 1 + 256 = 257.
unsigned queryPointerMask() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return 0;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask)) return 0;
    return mask;
}

}  // namespace

void DebugPlatform::install(DebugSystem& system, Clock& clock) {
    auto calls = std::make_shared<MainCalls>(MainQueue::shared());
    const auto wait = [calls, &clock](double seconds, DebugSystem::Then then) {
        calls->after(clock, durationOf(seconds), {}, std::move(then));
    };
    // Static destructors beside worker threads still running could crash and change the status.
    system.exit = [](int status) {
        // std::cout goes first because, when synchronised with stdio, it writes into stdout's
        // buffer, which the next call empties; _exit flushes neither.
        std::cout.flush();
        std::fflush(stdout);
        ::_exit(status);
    };
    system.pause = wait;
    system.later = wait;
    system.now = [&clock] { return clock.now(); };
    system.background = [calls](std::function<void()> work, DebugSystem::Then then) {
        calls->run(
            [work = std::move(work)](std::stop_token) {
                // The value only marks the end of the work; the continuation ignores it.
                work();
                return true;
            },
            [then = std::move(then)](bool) { then(); });
    };
    system.pointerMask = queryPointerMask;
    system.raiseException = [] { throw std::runtime_error("TOLVEX_CHECK_EXCEPTION"); };
    system.outsoundBinary = [] { return HelperBinaries::path("outsound"); };
    system.probeOutsound = [calls](const std::filesystem::path& binary, std::function<void(std::optional<bool>)> then) {
        calls->run([binary](std::stop_token stop) { return OutsoundTap::probePermission(binary, stop); },
                   std::move(then));
    };
    system.audioProcesses = [] { return AudioProcesses::describe(AudioProcesses::active()); };
    system.makeTap = [](const std::filesystem::path& binary, std::function<void(std::vector<float>)> onAudio,
                        std::function<void(const OutsoundTap::Event&)> onEvent) -> std::unique_ptr<OutsoundHelper> {
        // Built on the calling thread, so a failure to start is thrown straight to the caller
        // instead of passing through a continuation.
        return std::make_unique<OutsoundTap>(binary, true, DebugEnvironment::values(), std::move(onAudio),
                                             std::move(onEvent));
    };
    system.fetch = [calls](const std::string& url, std::function<void(HttpData, std::exception_ptr)> then) {
        calls->run(
            [url](std::stop_token stop) {
                // The session itself, not HTTP::data, so that a failure keeps curl's code.
                try {
                    return Fetched{HTTP::shared().session()->data(HttpRequest{.url = url}, stop), nullptr};
                } catch (const TransferFailure& failure) {
                    // The failure is still being handled here, so current_exception below yields
                    // this same one, with its type kept for the caller.
                    HTTP::shared().timedOut(failure, url);
                    return Fetched{{}, std::current_exception()};
                } catch (...) {
                    return Fetched{{}, std::current_exception()};
                }
            },
            [then = std::move(then)](Fetched answer) { then(std::move(answer.data), answer.failure); });
    };
    system.downloadWhisper = [calls, &clock](const SharedData& shared, const std::filesystem::path& dir,
                                             std::function<void(WhisperModelStatus)> then) {
        calls->run(
            [shared, dir, &clock](std::stop_token) {
                WhisperModelManager manager(
                    shared, dir, [](const WhisperModelStatus&) {}, {}, ModelMirror::shared(), clock);
                // The manager lives only inside this worker call and its status callback does
                // nothing, so the one report is the copy taken after download returns.
                manager.download(false);
                return manager.status();
            },
            std::move(then));
    };
    system.bringForward = [](QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
    };
    system.inFront = [](QWidget* window, QWidget* responder) {
        return QGuiApplication::applicationState() == Qt::ApplicationActive && QApplication::activeWindow() == window &&
               QApplication::focusWidget() == responder;
    };
    system.miniaturize = [](QWidget* window) { window->showMinimized(); };
    system.screen = []() -> std::optional<QRect> {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary) return std::nullopt;
        return primary->availableGeometry();
    };
}

}  // namespace tolvex
