#include <QRect>
#include <gtest/gtest.h>

#include "State/WindowDefaults.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// A key written, then removed, reads as absent, whether the file is written or kept in memory; a file kept in
// memory is never written, and what it held shows through until a key is written or removed.
TEST(WindowDefaults, ARemovedKeyReadsAsAbsentInTheFileAndInMemory) {
    for (const bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "in memory" : "in the file");
        const test::TempDir dir;
        const auto file = dir / "tolvex.conf";
        WindowDefaults::setValue(file, "Kept", QRect(1, 2, 3, 4));
        WindowDefaults::setValue(file, "Other", 7);
        const std::string before = test::readFile(file);
        if (inMemory) WindowDefaults::keepInMemory(file);
        EXPECT_EQ(WindowDefaults::value(file, "Kept").toRect(), QRect(1, 2, 3, 4));

        WindowDefaults::remove(file, "Kept");
        EXPECT_FALSE(WindowDefaults::value(file, "Kept").isValid());
        EXPECT_EQ(WindowDefaults::value(file, "Kept", 5).toInt(), 5);
        EXPECT_EQ(WindowDefaults::value(file, "Other").toInt(), 7);
        WindowDefaults::setValue(file, "Kept", QRect(5, 6, 7, 8));
        EXPECT_EQ(WindowDefaults::value(file, "Kept").toRect(), QRect(5, 6, 7, 8));
        if (inMemory) {
            EXPECT_EQ(test::readFile(file), before);
        }
    }
}

}  // namespace
}  // namespace tolvex
