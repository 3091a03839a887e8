/*
 * Keeps a reference to the device resolver, which must outlive it.
 */
#include "Settings/ModelDiagnostics.hpp"

namespace tolvex {

ModelDiagnostics::ModelDiagnostics(ModelDeviceResolver& devices) : devices_(devices) {}

}  // namespace tolvex
