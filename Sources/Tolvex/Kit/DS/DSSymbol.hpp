#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// A system symbol alone, `size` square, in a colour of its own or the inherited foreground. Never announced to a
// screen reader: whatever it stands beside says what it means.
class DSSymbol : public QWidget {
    Q_OBJECT

public:
    DSSymbol(std::string name, double size, double weight, std::optional<DynColor> colour = std::nullopt,
             QWidget* parent = nullptr);

    const std::string& name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    double size_;
    double weight_;
    std::optional<DynColor> colour_;
};

}  // namespace tolvex
