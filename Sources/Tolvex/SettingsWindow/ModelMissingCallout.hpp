#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QAbstractButton;
class QBoxLayout;

namespace tolvex {

class KitContext;
class KitLabel;

// The warning at the top of a tab whose chosen model is missing: the caller's text with a button to the models,
// beside it where the width allows the text on one line and under it otherwise.
class ModelMissingCallout : public QWidget {
    Q_OBJECT

public:
    ModelMissingCallout(const KitContext& ui, const std::string& text, std::function<void()> openModels,
                        QWidget* parent = nullptr);

    KitLabel* label() const { return label_; }
    QAbstractButton* button() const { return button_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row while the text and the button fit side by side, else a column.
    void arrange(int width);

    QWidget* content_;
    QBoxLayout* line_;
    KitLabel* label_;
    QAbstractButton* button_;
};

}  // namespace tolvex
