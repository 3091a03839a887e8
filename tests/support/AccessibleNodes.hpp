#pragma once

#include <atspi/atspi.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvex::test {

// One object of an application's accessibility tree as a screen reader reads it once over AT-SPI: its role, name,
// states, value and how deep in the tree it lies.
struct AccessibleNode {
    std::string role;
    std::string name;
    std::string description;
    std::vector<AtspiStateType> states;
    std::optional<double> value, minimum, maximum;
    int depth = 0;

    bool has(AtspiStateType state) const {
        for (const auto held : states) {
            if (held == state) return true;
        }
        return false;
    }
};

// A text libatspi handed over, freed.
inline std::string ownedText(gchar* text) {
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

inline AccessibleNode readNode(AtspiAccessible* object) {
    AccessibleNode node;
    node.role = ownedText(atspi_accessible_get_role_name(object, nullptr));
    node.name = ownedText(atspi_accessible_get_name(object, nullptr));
    node.description = ownedText(atspi_accessible_get_description(object, nullptr));
    if (AtspiStateSet* set = atspi_accessible_get_state_set(object)) {
        if (GArray* states = atspi_state_set_get_states(set)) {
            for (guint i = 0; i < states->len; ++i) node.states.push_back(g_array_index(states, AtspiStateType, i));
            g_array_free(states, TRUE);
        }
        g_object_unref(set);
    }
    if (AtspiValue* value = atspi_accessible_get_value_iface(object)) {
        node.value = atspi_value_get_current_value(value, nullptr);
        node.minimum = atspi_value_get_minimum_value(value, nullptr);
        node.maximum = atspi_value_get_maximum_value(value, nullptr);
        g_object_unref(value);
    }
    return node;
}

// `object` and everything under it, in the tree's order, down to 40 levels.
inline void collectNodes(AtspiAccessible* object, std::vector<AccessibleNode>& nodes, int depth = 0) {
    nodes.push_back(readNode(object));
    nodes.back().depth = depth;
    if (depth > 40) return;
    const int count = atspi_accessible_get_child_count(object, nullptr);
    for (int i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, nullptr)) {
            collectNodes(child, nodes, depth + 1);
            g_object_unref(child);
        }
    }
}

}  // namespace tolvex::test
