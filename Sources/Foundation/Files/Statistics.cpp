/*
 * Finds the median by sorting its own by-value parameter.
 */
#include "Files/Statistics.hpp"

#include <algorithm>

namespace tolvex::statistics {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto middle = values.size() / 2;
    // With 1, 2, 3, 4 the middle index is 2, so the result is (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace tolvex::statistics
