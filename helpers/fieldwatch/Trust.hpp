#pragma once

// Whether fieldwatch can do its work. On Linux the accessibility permission of the Parts' platform is the
// session's accessibility bus being reachable and switched on, together with XInput 2.2 for watching keys;
// input monitoring is XInput 2.2 alone.
namespace tolvex::fieldwatch::Trust {

bool xinput2Present();

bool accessibility();

}  // namespace tolvex::fieldwatch::Trust
