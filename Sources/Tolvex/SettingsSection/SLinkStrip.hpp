#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>

#include "Kit/A/AContainers.hpp"

namespace tolvex {

// An information strip with the shield whose one run of text wraps across its width: `text` in fg, a blank and
// `link` underlined, then `mark` (a small sign after the link; may be empty). A click anywhere on the text (or Space
// or Return once it has the keyboard) runs `action`, and a screen reader reads it as one link.
class SLinkStrip : public AStrip {
    Q_OBJECT

public:
    SLinkStrip(const std::string& text, const std::string& link, const std::string& mark, std::function<void()> action,
               QWidget* parent = nullptr);

    // What takes the click.
    QAbstractButton* linkButton() const { return link_; }

private:
    SLinkStrip(QAbstractButton* link, std::function<void()> action, QWidget* parent);
    static QAbstractButton* linkOf(const std::string& text, const std::string& link, const std::string& mark);

    QAbstractButton* link_;
};

}  // namespace tolvex
