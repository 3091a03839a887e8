#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Localization/Localizer.hpp"
#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

// The names under which the two compute devices are shown.
namespace DeviceNames {

// The GPU's name, read once per process: the kernel driver of the first graphics card under /sys/class/drm
// (such as "amdgpu" or "i915"); "GPU" when there is none.
const std::string& gpuName();

// The driver of the first "cardN" folder (in number order) of `drm` whose device names one; none otherwise.
std::optional<std::string> driverIn(const std::filesystem::path& drm);

// "device.processor" for the CPU; "device.metal" with `name` = gpuName() for the GPU.
std::string name(EngineDevice device, const Localizer& t);

}  // namespace DeviceNames

}  // namespace tolvex
