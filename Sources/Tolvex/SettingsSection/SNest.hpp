#pragma once

#include <functional>
#include <string>

#include "SettingsSection/SPlainButton.hpp"

namespace tolvex {

// A link to what a settings row leads to: its text followed by " ›" ("›" alone without a text), 13 points, one
// line, in the accent colour or muted. A click runs `action`. A screen reader reads the text; a nest without text
// is named by its caller.
class SNest : public SPlainButton {
    Q_OBJECT

public:
    SNest(std::string text, bool accent, std::function<void()> action, QWidget* parent = nullptr);

    // What the button shows.
    const QString& label() const { return label_; }

protected:
    QSizeF labelSize() const override;
    void paintLabel(QPainter& painter, const QRectF& frame) const override;

private:
    QString label_;
    bool accent_;
    std::function<void()> action_;
};

}  // namespace tolvex
