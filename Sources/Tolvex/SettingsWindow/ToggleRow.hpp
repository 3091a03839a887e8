#pragma once

#include <QWidget>

#include <string>

#include "Kit/Base/Binding.hpp"

namespace tolvex {

class DSSwitch;

// A settings switch with its title (13 semibold) and description (12, muted, wrapping) on the leading side and the
// switch, named by the title, on the trailing side. It writes only the bound value.
class ToggleRow : public QWidget {
    Q_OBJECT

public:
    ToggleRow(const std::string& title, Binding<bool> isOn, QWidget* description, QWidget* parent = nullptr);

    DSSwitch* toggle() const { return switch_; }

private:
    DSSwitch* switch_;
};

}  // namespace tolvex
