#include "SupertonicEngine/OnnxEnvironment.hpp"

#include <cstdlib>

namespace tolvex {

Ort::Env OnnxEnvironment::make(const char* name) {
    // Read once, when the runtime makes its first environment; a later change is not seen.
    ::setenv("ORT_DISABLE_TELEMETRY", "1", 1);
    return Ort::Env(ORT_LOGGING_LEVEL_ERROR, name);
}

}  // namespace tolvex
