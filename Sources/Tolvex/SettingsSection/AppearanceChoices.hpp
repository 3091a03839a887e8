#pragma once

#include <string>
#include <vector>

#include "Kit/DS/DSOption.hpp"

namespace tolvex {

class InterfaceState;
class KitContext;
class SettingsDraft;
class SettingsState;
class SharedData;

// The rules behind the appearance settings, the same wherever they are edited: the opacities offered, the interface
// languages, when a language needs a restart, and the choices that are stored and applied the moment they are made.
namespace AppearanceChoices {

// The fifteen opacities offered, 0.30 to 1.00 in steps of 0.05.
const std::vector<double>& opacities();
// The distance between two offered opacities.
inline constexpr double opacityStep = 0.05;
// The offered opacity nearest to `value`; of two as near, the smaller.
double nearestOpacity(double value);

// The interface language choices: as the system (the text of `systemKey`, named after the language the system would
// give), a separator, then every language of the shared data's list, flagged as the app's language list flags it
// when `flags`.
std::vector<DSOption<std::string>> languageChoices(const KitContext& kit, const SharedData& shared,
                                                   const std::string& systemKey, bool flags);
// Whether the interface language chosen in the draft would turn the layout's direction (to or from Arabic), which
// only a restart does.
bool needsRestart(const SettingsDraft& draft);

// Stores a choice of "theme" or "uiSkin" at once and applies it to the running app. A choice the
// settings file did not take stays an edit of the draft, which the next write saves.
void saveAtOnce(InterfaceState& ui, SettingsState& settings, SettingsDraft& draft, const std::string& key,
                const std::string& value);

}  // namespace AppearanceChoices

}  // namespace tolvex
