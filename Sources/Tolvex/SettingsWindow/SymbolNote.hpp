#pragma once

#include <QWidget>

#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class KitLabel;

// A short note of a settings tab: a system symbol, then the text, 6 points apart, at `points` in `colour`, the
// text wrapping onto as many lines as it needs.
class SymbolNote : public QWidget {
    Q_OBJECT

public:
    SymbolNote(const std::string& symbol, const std::string& text, double points, DynColor colour,
               QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    KitLabel* label() const { return label_; }

private:
    std::string symbol_;
    KitLabel* label_;
};

}  // namespace tolvex
