#pragma once

// Whether this process may read and drive other applications. On Linux the accessibility permission of other
// desktops is the session's accessibility bus being reachable and switched on; watching keys needs XInput 2.2
// and typing them XTest.
namespace tolvex::platform::Trust {

bool xinput2Present();

bool xtestPresent();

// The accessibility bus answers and is switched on.
bool accessibilityBusOn();

// The bus, and XInput 2.2 for watching keys.
bool accessibility();

}  // namespace tolvex::platform::Trust
