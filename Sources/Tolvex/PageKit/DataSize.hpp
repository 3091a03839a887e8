#pragma once

#include <cstdint>
#include <string>

namespace tolvex {

class KitContext;

// A byte count in the interface language: below 1000 "size.bytes" in its plural form, else in decimal units with one
// fraction digit ("262.1 MB", "1.1 GB").
std::string dataSize(const KitContext& ui, std::int64_t bytes);

}  // namespace tolvex
