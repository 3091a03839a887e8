#include "PageKit/CapacityOfferStrip.hpp"

namespace tolvex {

CapacityOfferStrip::CapacityOfferStrip(AppState&, QWidget* parent) : QWidget(parent) { hide(); }

}  // namespace tolvex
