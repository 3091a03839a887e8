#pragma once

#include <sched.h>

#include <chrono>
#include <filesystem>
#include <string_view>

// How many compute threads each engine the app starts gets (llama-server's generation and batch threads,
// whisper-server's, the voice's ONNX Runtime). An engine's threads wait for one another at every step, so one
// thread that shares its processor with another program holds all of them back, however briefly that program runs;
// the app's own window and the sound server are such programs, and on a busy machine so is everything else. So the
// engines leave one of the processors the app may run on free, never take more than the physical cores among them
// (a second thread on a core shares its units), and the servers whose threads spin take no more than the processors
// that are idle when they start.
namespace tolvex::EngineThreads {

// The development switch that sets the count outright (a positive decimal number; anything else is ignored).
inline constexpr std::string_view overrideVariable = "TOLVEX_ENGINE_THREADS";

// How long the processors' idle time is watched before an engine starts. The kernel counts it in ticks of 10 ms, so
// each processor's idle share is known to within 5 % of it, and over a dozen processors the sum to within one; an
// engine's start (loading its model) takes longer than this anyway.
inline constexpr auto idleWatch = std::chrono::milliseconds(200);

// The threads for `processors` usable processors on `cores` physical cores: one processor left free, at most the
// cores, at least one.
int countFor(int processors, int cores);

// The processors this process may run on (its affinity), at least one.
cpu_set_t usableSet();

// The physical cores that the processors of `set` belong to, as <root>/sys/devices/system/cpu/cpuN/topology
// gives them (a processor whose topology cannot be read counts as a core of its own); at least one.
int physicalCores(const cpu_set_t& set, const std::filesystem::path& root = "/");

// The most threads an engine gets here: countFor() of the usable processors and their cores.
int mostThreads();

// The threads for the idle processors of `set` between two readings of /proc/stat: the sum of each processor's
// idle share (idle and iowait ticks over all its ticks) less one, rounded to the nearest, at least one and at most
// `most`. A processor missing from either reading (offline) or whose ticks did not advance adds nothing; `most`
// when the texts cannot be read or no processor of `set` has a reading.
int idleCount(std::string_view before, std::string_view after, const cpu_set_t& set, int most);

// idleCount() of two readings of <root>/proc/stat `watch` apart; `most` when the file cannot be read. Waits.
int idleCountNow(const cpu_set_t& set, int most, const std::filesystem::path& root = "/",
                 std::chrono::milliseconds watch = idleWatch);

// The threads for an engine started now: the override when it is set, otherwise idleCountNow() of the usable
// processors up to mostThreads(). Waits for the watch: never called on the main thread.
int count();

// The threads for the voice: the override when it is set, otherwise mostThreads(). Its ONNX Runtime threads sleep
// rather than spin while they wait for one another, and its start lies on the way to the first sound of a
// sentence, which the watch would hold back by its whole length. Does not wait.
int voiceCount();

}  // namespace tolvex::EngineThreads
