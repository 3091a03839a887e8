// The main of the desktop test programs that need nothing but their desktop, at the size of a small laptop screen.
#include "support/qt/OpenboxTestMain.hpp"

#include <gtest/gtest.h>

namespace tolvex::test {

OpenboxDesktop* openbox = nullptr;

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tolvex::test::openbox = new tolvex::test::OpenboxDesktop({1366, 768});
    testing::AddGlobalTestEnvironment(tolvex::test::openbox);
    return RUN_ALL_TESTS();
}
