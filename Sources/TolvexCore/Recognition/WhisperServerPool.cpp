#include "Recognition/WhisperServerPool.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "Processes/EngineThreads.hpp"
#include "Processes/FreePort.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex {

namespace {

std::string configurationKey(const WhisperServerPool::Config& config) {
    return config.binary.string() + "\n" + config.modelPath + "\n" + config.vadPath + "\n" +
           (config.gpu ? "gpu" : "cpu");
}

}  // namespace

int whisperIdleMinutes(const SettingsStore& settings) {
    return static_cast<int>(settings.integer(SettingsKeys::whisperIdleMinutes));
}

WhisperServerPool::WhisperServerPool(std::function<int()> idleMinutes, std::function<bool()> gpu, Factory factory,
                                     Clock& clock, std::shared_ptr<MainQueue> main)
    : idleMinutes_(std::move(idleMinutes)),
      gpu_(std::move(gpu)),
      factory_(std::move(factory)),
      main_(std::move(main)),
      worker_(clock) {}

WhisperServerPool::~WhisperServerPool() { cancelIdleStop(); }

std::shared_ptr<WhisperServer> WhisperServerPool::defaultFactory(const Config& config) {
    return std::make_shared<WhisperServer>(config.binary, config.modelPath, config.vadPath, EngineThreads::count,
                                           config.gpu, freePort);
}

std::shared_ptr<WhisperServer> WhisperServerPool::acquire(const std::filesystem::path& binary,
                                                          const std::string& modelPath, const std::string& vadPath) {
    cancelIdleStop();
    const Config config{binary, modelPath, vadPath, gpu_()};
    auto key = configurationKey(config);
    if (server_ && key != key_) stop();
    if (!server_) {
        server_ = factory_(config);
        key_ = std::move(key);
    }
    ++users_;
    return server_;
}

void WhisperServerPool::release(const std::shared_ptr<WhisperServer>& server) {
    if (!server) return;
    if (server != server_) {
        end(server);
        return;
    }
    users_ = std::max(users_ - 1, 0);
    if (users_ == 0) scheduleIdleStop();
}

void WhisperServerPool::stop() {
    cancelIdleStop();
    if (server_) end(std::exchange(server_, nullptr));
    users_ = 0;
}

void WhisperServerPool::settingsChanged() {
    if (server_ && users_ == 0) scheduleIdleStop();
}

void WhisperServerPool::scheduleIdleStop() {
    cancelIdleStop();
    const int minutes = idleMinutes_();
    if (minutes == 0) {
        stop();
        return;
    }
    if (minutes < 0) return;
    // The timer runs on the worker; the stop itself comes back to the main thread, where it checks that this
    // pool still exists and that the stop has not been cancelled or replaced meanwhile.
    idleJob_ = worker_.asyncAfter(std::chrono::minutes(minutes), [main = main_, alive = std::weak_ptr<int>(alive_),
                                                                  this, generation = idleGeneration_] {
        main->post([alive, this, generation] {
            if (alive.lock() && generation == idleGeneration_) stop();
        });
    });
}

void WhisperServerPool::cancelIdleStop() {
    idleJob_.cancel();
    ++idleGeneration_;
}

void WhisperServerPool::end(std::shared_ptr<WhisperServer> server) {
    worker_.async([server = std::move(server)] { server->stop(); });
}

}  // namespace tolvex
