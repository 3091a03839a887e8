/*
 * Holds one optional localizer for the whole process behind a mutex.
 */
#include "Localization/InstalledLocalizer.hpp"

#include <mutex>

namespace tolvex::InstalledLocalizer {

namespace {

std::mutex installedLocalizerLock;
std::optional<Localizer> installedLocalizer;  // guarded by installedLocalizerLock

}  // namespace

std::optional<Localizer> get() {
    std::lock_guard guard(installedLocalizerLock);
    // The copy is made before the guard unlocks, so a later set() leaves the caller's localizer
    // alone.
    return installedLocalizer;
}

void set(std::optional<Localizer> localizer) {
    std::lock_guard guard(installedLocalizerLock);
    installedLocalizer = std::move(localizer);
}

}  // namespace tolvex::InstalledLocalizer
