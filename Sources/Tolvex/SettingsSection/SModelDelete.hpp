#pragma once

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

class AppState;

// Deletes the engine's local model once the user agreed: its server always ends before its files go, and the speech
// model first ends a running dictation. The rows learn of the outcome from the managers' status records.
namespace SModelDelete {

void remove(AppState& state, ModelEngine engine);

}  // namespace SModelDelete

}  // namespace tolvex
