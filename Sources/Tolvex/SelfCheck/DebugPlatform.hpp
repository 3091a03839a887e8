#pragma once

#include "Concurrency/Clock.hpp"

namespace tolvex {

struct DebugSystem;

// The self-check record's real exits, waits, blocking calls and window moves. The waits and the blocking calls run
// on workers of their own and answer on the main queue; once the last copy of the record has gone, answers still
// due are dropped. Main thread.
namespace DebugPlatform {

// Sets `system`'s exit, pause, now, background, pointerMask, raiseException, outsoundBinary, probeOutsound, makeTap,
// audioProcesses, later, fetch, downloadWhisper, bringForward, inFront, miniaturize and screen; the waits, the
// download's retry delays among them, count on `clock`, which must outlive the record.
void install(DebugSystem& system, Clock& clock);

}  // namespace DebugPlatform

}  // namespace tolvex
