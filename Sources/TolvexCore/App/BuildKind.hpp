#pragma once

// Whether this program is a development build or the build shipped to customers.
// The build system fixes it through the CMake option TOLVEX_CUSTOMER_BUILD.
#ifndef TOLVEX_CUSTOMER_BUILD
#error "TOLVEX_CUSTOMER_BUILD must be defined by the build (0 or 1)"
#endif

namespace tolvex::BuildKind {

inline constexpr bool customer = TOLVEX_CUSTOMER_BUILD != 0;
inline constexpr bool development = !customer;

}  // namespace tolvex::BuildKind
