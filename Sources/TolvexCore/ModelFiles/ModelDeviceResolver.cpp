/*
 * Gathers the stored setting, the offered devices and the speed records for
 * ModelDevicePolicy::choose(), which holds the rules. choice() only answers, while starting()
 * takes the same answer and may also report an unmeasured model. The mutex covers the handler
 * alone, since the other members are fixed at construction.
 */
#include "ModelFiles/ModelDeviceResolver.hpp"

#include <algorithm>
#include <utility>

namespace tolvex {

ModelDeviceResolver::ModelDeviceResolver(DeviceSpeedStore& speeds, SettingReader setting, CpuArchitecture architecture,
                                         bool gpuBackend)
    : speeds_(speeds), setting_(std::move(setting)), architecture_(architecture), gpuBackend_(gpuBackend) {}

std::vector<EngineDevice> ModelDeviceResolver::options() const {
    return ModelDevicePolicy::options(architecture_, gpuBackend_);
}

ModelDeviceChoice ModelDeviceResolver::choice(ModelEngine engine, std::string_view model,
                                              std::optional<DeviceSetting> edited) const {
    // An edited value replaces the stored one even when it is automatic, and the reader is then
    // not called.
    auto setting = edited ? *edited : DeviceSettings::fromStored(setting_(engine));
    auto lookup = [&](EngineDevice device) { return speeds_.of(engine, model, device); };
    return ModelDevicePolicy::choose(setting, options(), engine, lookup);
}

EngineDevice ModelDeviceResolver::starting(ModelEngine engine, std::string_view model) {
    auto chosen = choice(engine, model);
    auto offered = options();
    bool gpuOffered = std::find(offered.begin(), offered.end(), EngineDevice::gpu) != offered.end();
    if (gpuOffered && !speeds_.measured(engine, model)) {
        // onUnmeasured() returns a copy, so the handler runs without the mutex held and may itself
        // call setOnUnmeasured() without a deadlock.
        if (auto handler = onUnmeasured()) handler(engine, std::string(model));
    }
    return chosen.device;
}

ModelDeviceResolver::UnmeasuredHandler ModelDeviceResolver::onUnmeasured() const {
    std::lock_guard lock(mutex_);
    return unmeasuredHandler_;
}

void ModelDeviceResolver::setOnUnmeasured(UnmeasuredHandler handler) {
    std::lock_guard lock(mutex_);
    unmeasuredHandler_ = std::move(handler);
}

}  // namespace tolvex
