/*
 * Holds the signal class's destructor, defaulted out of line.
 */
#include "Kit/Base/ObservedSignal.hpp"

namespace tolvex {

ObservedSignal::~ObservedSignal() = default;

}  // namespace tolvex
