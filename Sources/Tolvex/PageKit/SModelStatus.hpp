#pragma once
#include <QWidget>

#include "ModelFiles/DeviceSpeed.hpp"
namespace tolvex {
class AppState;
// TEMPORARY STUB
class SModelStatus : public QWidget {
    Q_OBJECT
public:
    SModelStatus(AppState& state, ModelEngine engine, QWidget* parent = nullptr);
};
}  // namespace tolvex
