#pragma once

#include <string_view>

// Standard output: one JSON object per line, each written whole and flushed under one lock, from any thread.
// A failed write is not noticed; a closed output shows only when standard input ends.
namespace tolvex::fieldwatch::Output {

void line(std::string_view text);

}  // namespace tolvex::fieldwatch::Output
