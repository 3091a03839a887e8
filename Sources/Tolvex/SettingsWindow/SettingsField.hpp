#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace tolvex {

// One labelled field of a settings card: the label (12 medium, muted, wrapping) with an optional action at the end
// of its line, the control, and the hint under it when there is one (absent or empty: no hint line).
class SettingsField : public QWidget {
    Q_OBJECT

public:
    SettingsField(const std::string& label, const std::optional<std::string>& hint, QWidget* action, QWidget* content,
                  QWidget* parent = nullptr);
};

}  // namespace tolvex
