#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>

namespace tolvex {

// A selectable card of a choice among a few: an optional preview, the icon and the title (with a check while
// selected), the wrapped detail and an optional extra control, on surface, or on sel with an accent border while
// selected. The whole card takes clicks but the extra control keeps its own. It reads as a radio button.
class RadioCard : public QAbstractButton {
    Q_OBJECT

public:
    struct Content {
        std::string icon;
        std::string title;
        std::string detail;
        bool selected = false;
        QWidget* preview = nullptr;  // taken over by the card
        QWidget* extra = nullptr;    // taken over by the card
    };

    RadioCard(Content content, std::function<void()> action, QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    QWidget* preview() const { return preview_; }
    QWidget* extra() const { return extra_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The detail wraps: a card is as tall as its width needs.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    QWidget* preview_;
    QWidget* extra_;
};

}  // namespace tolvex
