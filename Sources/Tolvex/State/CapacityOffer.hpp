#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "ModelFiles/LocalCapacity.hpp"
#include "Settings/SettingsKeys.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "Settings/SettingsTexts.hpp"

namespace tolvex {
class AccountState;
class Clock;
class InterfaceState;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;
}  // namespace tolvex

// The offer to move local work that strains this computer to the Tolvex cloud: the settings that would move it,
// whether it is due now, the three answers and its words. Main thread only; nothing is cached, every question reads
// the settings and the strain anew.
namespace tolvex::CapacityOffer {

inline constexpr std::string_view offersKey = SettingsKeys::capacityOffers.key;              // offers only while true
inline constexpr std::string_view snoozedKey = SettingsKeys::capacityOfferSnoozedUntil.key;  // no offer before it
inline constexpr auto snoozeFor = std::chrono::seconds(604'800);                             // "Later": a week

struct Texts {
    std::string title;
    std::string figure;  // the whole body sentence with the figure filled in
};

// The settings that move the task's work to the cloud, leaving out what already reads that way; empty when none of
// it is left on this computer.
SettingsMap cloudPatch(const SettingsState& settings, const ModelsState& models, CapacityStrain::Task task);
// The stored strain while offers are on, not snoozed at `clock`'s time and something of its work can still move;
// else none.
std::optional<CapacityStrain> offer(const SettingsState& settings, const ModelsState& models, Clock& clock);

// "Use the cloud": saves the stored strain's patch in one write, makes the shared capacity record report that task
// afresh and clears the strain. Nothing without a strain. Without an account it only starts the sign-in: the offer
// stays, and moves the work once answered again signed in.
void accept(SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace, ServiceLinks& links,
            AccountState& account);
// "Later": no offer for a week from `clock`'s now.
void snooze(SettingsState& settings, Clock& clock);
// "Never": no offer until offers are switched on again.
void never(SettingsState& settings);

// The figure as the body shows it: one fraction digit in the interface language for the interpreter, recognition
// and voice, a whole number for translation, nothing for memory.
std::string figureText(const InterfaceState& ui, const CapacityStrain& strain);
Texts texts(const InterfaceState& ui, const CapacityStrain& strain);

// "[capacity] recognition strains: 0.81\n": two decimals with a point whatever the locale.
std::string line(const CapacityStrain& strain);

}  // namespace tolvex::CapacityOffer
