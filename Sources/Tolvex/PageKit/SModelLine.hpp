#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ModelFiles/DeviceSpeed.hpp"
#include "State/ModelDiagnostics.hpp"

namespace tolvex {

class KitContext;
class ModelsState;
class SettingsState;

// The one-line description of an engine's current local model: its size, its last measured speed on the device
// it would run on now, and the date of that measurement. Reads everything from the models and the settings each time.
namespace SModelLine {

// The engine's current model: translation the catalogue's model for "localLlmModel" (retired and unknown ids
// resolved), recognition the whisper model's file name, voice the voice model's id; with its display name and
// the devices this machine offers.
ModelDiagnostics::Model model(const KitContext& ui, const ModelsState& models, const SettingsState& settings,
                              ModelEngine engine);

// The model's size: on disk when installed, else what its download brings.
std::int64_t bytes(const ModelsState& models, const SettingsState& settings, ModelEngine engine);

// Whether the models' status of the model says it is installed; a translation model without a status is not.
bool installed(const ModelsState& models, const SettingsState& settings, ModelEngine engine);

// While the model is neither installed nor downloading: the bytes a stopped download of it left on disk, when it
// left partial files (the status's `paused`); else none.
std::optional<std::int64_t> paused(const ModelsState& models, const SettingsState& settings, ModelEngine engine);

// "local.gb" with `n` = bytes / 10^9 with exactly one fraction digit in the interface language.
std::string gb(const KitContext& ui, std::int64_t bytes);

// The stored speed of the current model on the device the engine would use now (the stored device setting and
// the speed records decide), failed ones included; none without a record.
std::optional<DeviceSpeed> speed(const ModelsState& models, const SettingsState& settings, ModelEngine engine);

// The figure in the interface language: two fraction digits below 1, one below 10, none from 10, rounded half
// away from zero; empty when it cannot be written.
std::string seconds(const KitContext& ui, double figure);

// The size; then, with a usable measurement, "s.mo.speed.<engine>" and, unless `speedOnly`, "s.mo.measured"
// with its day and month; joined by " · ".
std::string meta(const KitContext& ui, const ModelsState& models, const SettingsState& settings, ModelEngine engine,
                 bool speedOnly);

}  // namespace SModelLine

}  // namespace tolvex
