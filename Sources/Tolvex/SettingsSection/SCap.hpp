#pragma once

#include <QWidget>

#include <string>

namespace tolvex {

class ACap;

// The caption above a group of settings rows: the kit's caption, 4 in from either side, across the full width and
// set at the leading edge.
class SCap : public QWidget {
    Q_OBJECT

public:
    explicit SCap(std::string text, QWidget* parent = nullptr);

    ACap* caption() const { return caption_; }

private:
    ACap* caption_;
};

}  // namespace tolvex
