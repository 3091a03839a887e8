#pragma once

#include <QWidget>

#include <string>

namespace tolvex {

// The title row of a local model's card: the symbol `icon` at 15 points in the accent colour in a 20-point column,
// then the title (14 semibold) over the description (12, muted, wrapping), 10 points apart and aligned at the top.
class ModelBlockTitle : public QWidget {
    Q_OBJECT

public:
    // `title` and `description` are in the interface language already.
    ModelBlockTitle(const std::string& title, const std::string& description, const std::string& icon,
                    QWidget* parent = nullptr);
};

}  // namespace tolvex
