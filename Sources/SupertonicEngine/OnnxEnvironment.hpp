#pragma once

#include <onnxruntime_cxx_api.h>

namespace tolvex {

// The ONNX Runtime environment that graphs run in. Before the first one is made, the runtime's own telemetry is
// turned off: it would keep a device identifier and a database of its events in the user's cache folder, write that
// database through to the disk at every start of the speech server (tens of milliseconds of each cold start, far more
// on a busy disk) and send what it gathered to its makers, which nobody using this program has agreed to.
class OnnxEnvironment {
public:
    static Ort::Env make(const char* name);
};

}  // namespace tolvex
