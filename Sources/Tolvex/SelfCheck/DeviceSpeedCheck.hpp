#pragma once

#include <string>

namespace tolvex {

struct DebugSystem;
class ModelDeviceResolver;
class ModelDiagnostics;

// The self-check of the local models' speeds: measures every downloaded model of the engine that `value` names
// exactly ("translation", "recognition", "voice"; any other value: all three) on each device, then prints the
// stored figures and the device the automatic choice now picks for each model. Exits 1 when there were targets
// but the measurement did not run to its end, otherwise 0. Main thread.
namespace DeviceSpeedCheck {

void run(const std::string& value, ModelDiagnostics& diagnostics, const ModelDeviceResolver& devices,
         const DebugSystem& system);

}  // namespace DeviceSpeedCheck

}  // namespace tolvex
