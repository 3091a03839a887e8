#pragma once

#include <sched.h>

#include <filesystem>
#include <string_view>

// How many compute threads each engine the app starts gets (llama-server's generation and batch threads,
// whisper-server's, the voice's ONNX Runtime). An engine that runs one thread on every processor waits at every
// step for the one that shares its processor with another program, however briefly that program runs; the app's
// own window and the sound server are such programs. So the engines leave one of the processors the app may run
// on free, and never take more than the physical cores among them: a second thread on a core shares its units.
namespace tolvex::EngineThreads {

// The development switch that sets the count outright (a positive decimal number; anything else is ignored).
inline constexpr std::string_view overrideVariable = "TOLVEX_ENGINE_THREADS";

// The threads for `processors` usable processors on `cores` physical cores: one processor left free, at most the
// cores, at least one.
int countFor(int processors, int cores);

// The processors this process may run on (its affinity), at least one.
cpu_set_t usableSet();

// The physical cores that the processors of `set` belong to, as <root>/sys/devices/system/cpu/cpuN/topology
// gives them (a processor whose topology cannot be read counts as a core of its own); at least one.
int physicalCores(const cpu_set_t& set, const std::filesystem::path& root = "/");

// The threads for each engine started now: the override when it is set, otherwise countFor() of the usable
// processors and their cores.
int count();

}  // namespace tolvex::EngineThreads
