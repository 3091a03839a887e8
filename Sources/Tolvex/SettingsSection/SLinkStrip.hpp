#pragma once

#include <QAbstractButton>

class QGridLayout;

#include <functional>
#include <string>
#include <vector>

#include "Kit/A/AContainers.hpp"

namespace tolvex {

class KitText;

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

    // Keeps the strip as tall as the tallest of these texts (each with the same link and mark) would make it at any
    // width, so that what lies below stays where it is when the strip is built again with another of them.
    void reserveHeightOf(const std::vector<std::string>& texts);

private:
    SLinkStrip(QWidget* holder, QAbstractButton* link, std::function<void()> action, QWidget* parent);
    static KitText* wordsOf(const std::string& text, const std::string& link, const std::string& mark);

    QAbstractButton* link_;
    QGridLayout* cell_;
    std::string linkText_;
    std::string mark_;
};

}  // namespace tolvex
