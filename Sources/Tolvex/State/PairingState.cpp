#include "State/PairingState.hpp"

namespace tolvex::PairCode {

QImage image(const std::string&) { return {}; }

}  // namespace tolvex::PairCode
