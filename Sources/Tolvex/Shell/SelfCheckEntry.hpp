#pragma once

#include <optional>
#include <string>

namespace tolvex {

class AppShell;

// The self-check mode's way in, which each flavour of the program brings: the development program runs the harness,
// the shipped one has none, finds no folder and so runs as any other start.
namespace SelfCheckEntry {

// TOLVEX_SNAPSHOT: the folder of a self-check run.
std::optional<std::string> folder();

// Hands the started app to the harness, which takes over from the event loop.
void start(AppShell& shell, const std::string& folder);

}  // namespace SelfCheckEntry

}  // namespace tolvex
