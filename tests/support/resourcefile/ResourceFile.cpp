// tolvex_test_resource_file: prints the shared.json that this program would use on the first line, then
// "read" when it could read and parse it, or the error on the second line (exit code 1).

#include <cstdio>
#include <exception>

#include "Settings/SharedData.hpp"

int main() {
    const auto file = tolvex::SharedData::resourceFile();
    std::printf("%s\n", file.c_str());
    try {
        tolvex::SharedData data(file);
        std::printf("read\n");
        return 0;
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
}
