#pragma once

#include <vector>

// Figures over samples of measurements.
namespace tolvex::statistics {

// The middle value, or the mean of the two middle values; 0 for none.
double median(std::vector<double> values);

}  // namespace tolvex::statistics
