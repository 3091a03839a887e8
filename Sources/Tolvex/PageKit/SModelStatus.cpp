#include "PageKit/SModelStatus.hpp"
namespace tolvex {
SModelStatus::SModelStatus(AppState&, ModelEngine, QWidget* parent) : QWidget(parent) {}
}  // namespace tolvex
