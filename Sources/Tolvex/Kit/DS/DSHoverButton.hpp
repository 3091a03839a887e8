#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

namespace tolvex {

// The hover flag the DS buttons and links keep: set while the pointer is inside, and for buttons only while they
// are enabled, so a disabled button never shows its hover look. `hoverAmount` follows the flag from 0 to 1, eased
// over `hoverSeconds` (0: at once). The hit area is the whole rectangle.
class DSHoverButton : public QAbstractButton {
    Q_OBJECT

public:
    bool hovered() const { return hover_; }

protected:
    DSHoverButton(bool hoverNeedsEnabled, double hoverSeconds, QWidget* parent);

    double hoverAmount() const { return hoverAmount_; }

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHover(bool hover);

    bool hoverNeedsEnabled_;
    double hoverSeconds_;
    bool hover_ = false;
    double hoverAmount_ = 0;
    QPointer<QVariantAnimation> fade_;
};

}  // namespace tolvex
