#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/CpuArchitecture.hpp"
#include "ModelFiles/DeviceSpeedStore.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"

namespace tolvex {

// Answers on which device an engine's model runs, from the stored setting, the devices this build offers and
// the speed records; reads both on every call and caches nothing. Any thread may call it.
class ModelDeviceResolver {
public:
    // The engine's stored device setting when it is a text.
    using SettingReader = std::function<std::optional<std::string>(ModelEngine engine)>;
    // Told when a server starts for a model that has never been measured.
    using UnmeasuredHandler = std::function<void(ModelEngine engine, const std::string& model)>;

    // `speeds` must outlive the resolver. `architecture` is the one the build was compiled for
    // (CpuArchitectures::build); `gpuBackend` whether the build carries a GPU back end.
    ModelDeviceResolver(DeviceSpeedStore& speeds, SettingReader setting, CpuArchitecture architecture,
                        bool gpuBackend = ModelDevicePolicy::gpuBackendBuilt);

    std::vector<EngineDevice> options() const;
    // The speed records the choices are made from.
    DeviceSpeedStore& speeds() const { return speeds_; }

    // The device and why; `edited` is a settings screen's unsaved value, which stands in for the stored one.
    ModelDeviceChoice choice(ModelEngine engine, std::string_view model,
                             std::optional<DeviceSetting> edited = std::nullopt) const;

    // The device to start the engine's server on. When the GPU is offered and the model has no record at all
    // (not even a failed one), first calls the unmeasured handler on this thread; it does not change the answer.
    EngineDevice starting(ModelEngine engine, std::string_view model);

    UnmeasuredHandler onUnmeasured() const;
    void setOnUnmeasured(UnmeasuredHandler handler);

private:
    DeviceSpeedStore& speeds_;
    const SettingReader setting_;
    const CpuArchitecture architecture_;
    const bool gpuBackend_;
    mutable std::mutex mutex_;  // guards unmeasuredHandler_
    UnmeasuredHandler unmeasuredHandler_;
};

}  // namespace tolvex
