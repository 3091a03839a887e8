#include "App/BuildKind.hpp"

namespace tolvex {

bool BuildKind::customer() { return true; }

}  // namespace tolvex
