#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Filters and orders option labels ("Voice/Speaking rate") by a typed query.
namespace tolvex::OptionSearch {

// The indices of the labels that contain every word of the query (case-insensitive, anywhere, also
// inside words), best first: labels whose last "/"-part begins with the query's first word, then
// labels with a word beginning with it, then the rest, each group in the given order. A query
// without words keeps every label in order.
std::vector<std::size_t> match(const std::vector<std::string>& labels, std::string_view query);

}  // namespace tolvex::OptionSearch
