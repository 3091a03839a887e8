#pragma once

#include "Kit/Base/Binding.hpp"

namespace tolvex::test {

// A value of the test's, bound to a control, that counts the control's writes.
template <class T>
struct Held {
    T value{};
    int writes = 0;
    Binding<T> binding() {
        return {[this] { return value; },
                [this](const T& given) {
                    value = given;
                    ++writes;
                }};
    }
};

}  // namespace tolvex::test
