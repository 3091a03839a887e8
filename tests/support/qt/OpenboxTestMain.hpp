#pragma once

#include "support/qt/OpenboxDesktop.hpp"

namespace tolvex::test {

// The run's desktop, made by the main of TolvexOpenboxTestMain: a private 1366×768 screen with openbox and one
// QApplication on it, from the start of the tests to their end.
extern OpenboxDesktop* openbox;

}  // namespace tolvex::test
