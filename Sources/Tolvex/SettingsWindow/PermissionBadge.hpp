#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class Localizer;

// The state of one permission on a capsule: not checked, granted or required, each with its symbol and colour.
class PermissionBadge : public QWidget {
    Q_OBJECT

public:
    struct Look {
        std::string key;  // the text key
        std::string symbol;
        DynColor colour;
    };
    // None: not known.
    static Look look(std::optional<bool> state);

    PermissionBadge(const Localizer& t, std::optional<bool> state, QWidget* parent = nullptr);

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace tolvex
