#include "SelfCheck/DebugPlatform.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "App/HelperBinaries.hpp"
#include "Audio/AudioProcesses.hpp"
#include "Concurrency/MainCalls.hpp"
#include "Net/HTTP.hpp"
#include "SelfCheck/DebugSystem.hpp"

namespace tolvex {

namespace {

Clock::Duration durationOf(double seconds) {
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

// A fetch's answer, carried from the worker to the main thread.
struct Fetched {
    HttpData data;
    std::exception_ptr failure;
};

}  // namespace

void DebugPlatform::install(DebugSystem& system, Clock& clock) {
    auto calls = std::make_shared<MainCalls>(MainQueue::shared());
    const auto wait = [calls, &clock](double seconds, DebugSystem::Then then) {
        calls->after(clock, durationOf(seconds), {}, std::move(then));
    };
    // Static destructors beside worker threads still running could crash and change the status.
    system.exit = [](int status) {
        std::cout.flush();
        std::fflush(stdout);
        ::_exit(status);
    };
    system.pause = wait;
    system.later = wait;
    system.outsoundBinary = [] { return HelperBinaries::path("outsound"); };
    system.probeOutsound = [calls](const std::filesystem::path& binary, std::function<void(std::optional<bool>)> then) {
        calls->run([binary](std::stop_token stop) { return OutsoundTap::probePermission(binary, stop); },
                   std::move(then));
    };
    system.audioProcesses = [] { return AudioProcesses::describe(AudioProcesses::active()); };
    system.makeTap = [](const std::filesystem::path& binary, std::function<void(std::vector<float>)> onAudio,
                        std::function<void(const OutsoundTap::Event&)> onEvent) -> std::unique_ptr<OutsoundHelper> {
        return std::make_unique<OutsoundTap>(binary, true, DebugEnvironment::values(), std::move(onAudio),
                                             std::move(onEvent));
    };
    system.fetch = [calls](const std::string& url, std::function<void(HttpData, std::exception_ptr)> then) {
        calls->run(
            [url](std::stop_token stop) {
                try {
                    return Fetched{HTTP::shared().data(HttpRequest{.url = url}, stop), nullptr};
                } catch (...) {
                    return Fetched{{}, std::current_exception()};
                }
            },
            [then = std::move(then)](Fetched answer) { then(std::move(answer.data), answer.failure); });
    };
    system.downloadWhisper = [calls](const SharedData& shared, const std::filesystem::path& dir,
                                     std::function<void(WhisperModelStatus)> then) {
        calls->run(
            [shared, dir](std::stop_token) {
                WhisperModelManager manager(shared, dir, [](const WhisperModelStatus&) {});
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
