/*
 * Runs the password-field check over chains of elements that start at the element itself and go
 * outward, and expects a match by role or by subrole within the first four entries.
 */
#include <gtest/gtest.h>

#include "Desktop/SecureField.hpp"

namespace tolvex {
namespace {

using SecureField::Element;

TEST(SecureField, APasswordFieldWithinThreeAncestorsIsSecure) {
    const Element text{"text", std::nullopt};
    const Element password{"password text", std::nullopt};
    const Element unnamed{std::nullopt, std::nullopt};
    struct Case {
        std::string name;
        std::vector<Element> chain;
        bool secure;
    };
    // The ordinary field includes an unnamed element, which must not count as a match. The
    // fourth-entry and fifth-entry rows fix the bound: index 3 still counts, index 4 does not.
    for (const auto& [name, chain, secure] : {
             Case{"empty chain", {}, false},
             Case{"the element itself", {password}, true},
             Case{"an ordinary field", {text, unnamed, text, text, text}, false},
             Case{"the fourth entry", {text, unnamed, text, password}, true},
             Case{"the fifth entry is too far out", {text, unnamed, text, text, password}, false},
             Case{"by subrole", {{"entry", "password text"}}, true},
             Case{"the macOS role means nothing here", {{"AXSecureTextField", std::nullopt}}, false},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SecureField::isSecure(chain), secure);
    }
}

}  // namespace
}  // namespace tolvex
