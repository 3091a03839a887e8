#pragma once

#include <optional>
#include <string>

// The session's accessibility switch: the org.a11y.Bus service on the session bus, whose org.a11y.Status
// IsEnabled property tells toolkits (Qt, GTK, Chromium, Electron) to publish their accessibility trees.
// The setting is session-wide; Qt reads it when an application starts.
namespace tolvex::platform::AccessibilityBus {

// The service answers for the accessibility bus's address (or AT_SPI_BUS_ADDRESS names the bus).
bool reachable();

// The accessibility bus's address as the service hands it out; nullopt when it does not answer.
std::optional<std::string> address();

// Whether the switch is on; nullopt when the service does not answer.
std::optional<bool> enabled();

// Switches accessibility on or off for the session; failures are ignored.
void setEnabled(bool on);

}  // namespace tolvex::platform::AccessibilityBus
