#include "App/BuildKind.hpp"

namespace tolvex {

bool BuildKind::customer() { return false; }

}  // namespace tolvex
