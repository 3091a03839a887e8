#pragma once

#include <pulse/volume.h>

#include <optional>

namespace tolvex::outsound {

// How far other programs are lowered while speech plays: a linear factor applied to each program's own volume.
//
// The sound server scales what a program's monitor stream captures by that program's volume too, so capture
// multiplies it back by `compensation`. At a factor of 0 nothing would be left to scale back, so the lowest
// factor applied is 0.01 (-40 dB): next to inaudible under speech, still enough to capture from.
namespace DuckLevel {

inline constexpr double lowestFactor = 0.01;

// The factor for a duck command, or nullopt for no ducking: the volume is limited to 0...1, and ducking is on
// only when enabled with a volume below 0.995.
std::optional<double> factor(bool enabled, float volume);

// `original` lowered by `factor`, on every channel.
pa_cvolume lowered(const pa_cvolume& original, double factor);

// The gain that undoes the lowering by `factor` as the server applies it.
double compensation(double factor);

}  // namespace DuckLevel

}  // namespace tolvex::outsound
