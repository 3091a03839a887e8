#pragma once

#include <QWidget>

namespace tolvex {

// The settings window's title or footer band. Aurora leaves it bare over the backdrop; the other skins fill it with
// the surface and draw a 1-pixel line where it meets the middle of the window.
class SettingsBand : public QWidget {
    Q_OBJECT

public:
    enum class Edge { bottom, top };

    explicit SettingsBand(Edge line, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge line_;
};

}  // namespace tolvex
