#pragma once

#include <cstdint>
#include <string>

namespace tolvex {

class KitContext;

// A size in whole decimal megabytes (1,000,000 bytes, halves away from zero), in the interface language; any size
// stays in megabytes.
std::string formatMB(const KitContext& ui, std::int64_t bytes);

}  // namespace tolvex
