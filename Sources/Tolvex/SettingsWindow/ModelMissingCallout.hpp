#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace tolvex {

class AppState;

// The warning at the top of a tab whose chosen model is missing: the caller's text with a button to the models,
// beside it where the width allows and under it otherwise.
class ModelMissingCallout : public QWidget {
    Q_OBJECT

public:
    ModelMissingCallout(AppState& state, const std::string& text, std::function<void()> openModels,
                        QWidget* parent = nullptr);
};

}  // namespace tolvex
