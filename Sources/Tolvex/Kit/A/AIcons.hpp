#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace tolvex {

// The A family's named line icons: path data in a 24 × 24 box (y down), outlines made to be stroked, never filled.
// A dot is a segment 0.01 long ("h.01") that round caps turn into a dot.
namespace AIcons {

using Entry = std::pair<std::string_view, std::string_view>;

// Every icon as (name, path data), in the table's order; made once, on first use.
const std::vector<Entry>& paths();
// The path data of `name`; the empty text for a name not in the table.
std::string_view path(std::string_view name);

}  // namespace AIcons

}  // namespace tolvex
