#pragma once

#include <QWidget>

#include "App/Skin.hpp"

class QVBoxLayout;

namespace tolvex {

// The rounded, bordered card that groups the controls of one topic on a settings tab: a column 16 apart, padded 16,
// on the skin's surface with its line, the corners following the current skin.
class SettingsCard : public QWidget {
    Q_OBJECT

public:
    explicit SettingsCard(QWidget* parent = nullptr);

    // Adds a child at the end of the column.
    void add(QWidget* child);
    // The corner radius in a skin.
    static double radius(Skin skin);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

}  // namespace tolvex
