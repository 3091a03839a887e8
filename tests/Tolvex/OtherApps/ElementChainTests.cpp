/*
 * Checks the ElementChain rules with tables of cases. Three rules read an element and its
 * ancestors through a callback, the fourth reads a key binding as text. Each chain case builds a
 * fresh Roles, hands its callback to the rule and compares the verdict; for the two rules with a
 * walk limit it also checks how many levels were asked for.
 */
#include <gtest/gtest.h>

#include <atspi/atspi-constants.h>

#include <string>
#include <vector>

#include "OtherApps/ElementChain.hpp"

namespace tolvex {
namespace {

// A chain of roles, element first; it counts how far a rule reads.
struct Roles {
    std::vector<int> roles;
    std::size_t deepest = 0;

    // The callback points at this object, so the Roles must outlive it. Level 0 is the element,
    // level 1 its parent; past the end the answer is nullopt.
    ElementChain::Chain chain() {
        return [this](std::size_t level) -> std::optional<ElementChain::Link> {
            // Counted before the range check, so a question past the end counts too: an empty
            // chain asked once gives 1.
            deepest = std::max(deepest, level + 1);
            if (level >= roles.size()) return std::nullopt;
            const int role = roles[level];
            return ElementChain::Link{role, role == ATSPI_ROLE_PASSWORD_TEXT ? "password text" : "panel"};
        };
    }
};

// `filler` elements of `role` with `last` on top.
std::vector<int> chainOf(int first, std::size_t filler, int last) {
    // The middle elements are panels and `last` lands at index filler + 1: with filler 2 after an
    // entry, 0 is the entry, 1 and 2 are panels, and 3 is `last`, the third ancestor.
    std::vector<int> roles{first};
    roles.insert(roles.end(), filler, ATSPI_ROLE_PANEL);
    roles.push_back(last);
    return roles;
}

TEST(ElementChain, SecureWithinThreeAncestorsNotFour) {
    struct Case {
        std::vector<int> roles;
        bool secure;
    };
    for (const auto& [roles, secure] : std::vector<Case>{
             {{ATSPI_ROLE_PASSWORD_TEXT}, true},
             {chainOf(ATSPI_ROLE_ENTRY, 1, ATSPI_ROLE_PASSWORD_TEXT), true},
             {chainOf(ATSPI_ROLE_ENTRY, 2, ATSPI_ROLE_PASSWORD_TEXT), true},   // third ancestor
             {chainOf(ATSPI_ROLE_ENTRY, 3, ATSPI_ROLE_PASSWORD_TEXT), false},  // fourth
             {{ATSPI_ROLE_ENTRY, ATSPI_ROLE_FRAME}, false},
             {{}, false},
         }) {
        Roles chain{roles};
        EXPECT_EQ(ElementChain::isSecure(chain.chain()), secure) << roles.size() << " elements";
        // Four is the element plus three ancestors. Checked before isHistoryField below, whose own
        // reading could raise the count of the same Roles.
        EXPECT_LE(chain.deepest, 4u);
        // A history field is never a secure one.
        if (secure) {
            EXPECT_FALSE(ElementChain::isHistoryField(chain.chain()));
        }
    }
}

TEST(ElementChain, WebTextWithinFortyElementsAndNotInATextControl) {
    struct Case {
        const char* name;
        std::vector<int> roles;
        bool web;
    };
    // chainOf gives filler + 2 elements, so 38 puts the document in the fortieth place, the last
    // that counts, and 39 puts it one past that.
    for (const auto& [name, roles, web] : std::vector<Case>{
             {"selected page text", chainOf(ATSPI_ROLE_SECTION, 2, ATSPI_ROLE_DOCUMENT_WEB), true},
             {"a field inside a page", chainOf(ATSPI_ROLE_ENTRY, 2, ATSPI_ROLE_DOCUMENT_WEB), false},
             {"a text area inside a page", chainOf(ATSPI_ROLE_TEXT, 2, ATSPI_ROLE_DOCUMENT_WEB), false},
             {"a combo box inside a page", chainOf(ATSPI_ROLE_COMBO_BOX, 2, ATSPI_ROLE_DOCUMENT_WEB), false},
             {"the fortieth element", chainOf(ATSPI_ROLE_SECTION, 38, ATSPI_ROLE_DOCUMENT_WEB), true},
             {"the forty-first element", chainOf(ATSPI_ROLE_SECTION, 39, ATSPI_ROLE_DOCUMENT_WEB), false},
             {"no page", chainOf(ATSPI_ROLE_SECTION, 2, ATSPI_ROLE_FRAME), false},
         }) {
        Roles chain{roles};
        EXPECT_EQ(ElementChain::isWebText(chain.chain()), web) << name;
        EXPECT_LE(chain.deepest, ElementChain::webWalk) << name;
    }
}

TEST(ElementChain, HistoryFieldsAreTextFieldsAndAreas) {
    struct Case {
        int role;
        bool field;
    };
    for (const auto& [role, field] : std::vector<Case>{
             {ATSPI_ROLE_ENTRY, true},
             {ATSPI_ROLE_TEXT, true},
             {ATSPI_ROLE_PARAGRAPH, true},
             {ATSPI_ROLE_DOCUMENT_TEXT, true},
             {ATSPI_ROLE_COMBO_BOX, false},
             {ATSPI_ROLE_DOCUMENT_WEB, false},
             {ATSPI_ROLE_PASSWORD_TEXT, false},
             {ATSPI_ROLE_PUSH_BUTTON, false},
         }) {
        Roles chain{{role, ATSPI_ROLE_FRAME}};
        EXPECT_EQ(ElementChain::isHistoryField(chain.chain()), field) << role;
    }
}

TEST(ElementChain, PasteBindingIsControlVAlone) {
    struct Case {
        const char* binding;
        bool paste;
    };
    // The third binding has parts split by semicolons, and only its last part is Ctrl+V, with
    // Primary for Control. Shift added to the same keys makes another binding.
    for (const auto& [binding, paste] : std::vector<Case>{
             {"Ctrl+V", true},
             {"<Control>v", true},
             {"p;<Alt>e:p;<Primary>v", true},
             {"Ctrl+Shift+V", false},
             {"<Control><Shift>v", false},
             {"Ctrl+C", false},
             {"", false},
         }) {
        EXPECT_EQ(ElementChain::isPasteBinding(binding), paste) << binding;
    }
}

}  // namespace
}  // namespace tolvex
