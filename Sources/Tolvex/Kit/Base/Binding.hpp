#pragma once

#include <functional>

namespace tolvex {

// A value the caller owns and a control shows and changes: read with get, written with set.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

}  // namespace tolvex
