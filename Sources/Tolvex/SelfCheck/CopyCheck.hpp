#pragma once

namespace tolvex {

struct DebugSystem;

// The self-check of reading another application's selection: a second after the start it reports the application
// in front and the accessibility trust, the selection read through accessibility, what a copy key copies from that
// application and the modifier and button mask left held; then puts the clipboard back as it was, in every
// format, and ends the app. The text system's record (TextSystem::system) is the desktop it reaches. Main thread.
namespace CopyCheck {

void run(const DebugSystem& system);

}  // namespace CopyCheck

}  // namespace tolvex
