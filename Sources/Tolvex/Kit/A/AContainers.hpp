#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "Kit/A/APill.hpp"
#include "Kit/Style/DynColor.hpp"

class QVBoxLayout;

// The A family's small building blocks of pages: captions, cards of rows, status pills, message strips, hints,
// proportion bars and the live dot. They only draw.
namespace tolvex {

// A section caption: 11-point semibold, spaced, upper case (the shown copy only), in subtle.
class ACap : public QWidget {
    Q_OBJECT

public:
    explicit ACap(std::string text, QWidget* parent = nullptr);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    QString shown() const { return shown_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string text_;
    QString shown_;
};

// A card of rows on surface, radius 14, with a 1-point line above every row but the first; the rows are clipped to
// the card's corners.
class AGroup : public QWidget {
    Q_OBJECT

public:
    explicit AGroup(QWidget* parent = nullptr);

    void addRow(QWidget* row);
    int rowCount() const { return int(rows_.size()); }
    int dividerCount() const { return int(dividers_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* stack_;
    std::vector<QWidget*> rows_;
    std::vector<QWidget*> dividers_;
};

// A message strip across the full width: an icon in the kind's colour, then the content, on the kind's tint.
class AStrip : public QWidget {
    Q_OBJECT

public:
    enum class Kind { warn, bad, info, neu };

    AStrip(Kind kind, std::string icon, QWidget* content, QWidget* parent = nullptr);
    // The content is the caller's text, 13-point, in fg, lines 3 apart.
    AStrip(Kind kind, std::string icon, const std::string& text, QWidget* parent = nullptr);

    static DynColor iconColour(Kind kind);
    static DynColor stripColour(Kind kind);
    // The strip's text as the text constructor sets it.
    static QWidget* text(const std::string& text);

    Kind kind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};

// A hint box across the full width: the content in markText on the hint tint.
class AHint : public QWidget {
    Q_OBJECT

public:
    explicit AHint(QWidget* content, QWidget* parent = nullptr);
    explicit AHint(const std::string& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A capsule bar of proportions: each part as wide as its share (clamped to 0…1) of the whole width, from the leading
// edge, the rest in soft2. Shares are not normalised.
class ABar : public QWidget {
    Q_OBJECT

public:
    struct Part {
        double share;
        DynColor color;
    };

    ABar(std::vector<Part> parts, double height, QWidget* parent = nullptr);

    const std::vector<Part>& parts() const { return parts_; }
    void setParts(std::vector<Part> parts);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Part> parts_;
    double height_;
};

// A dot in danger that marks something running live.
class ALiveDot : public QWidget {
    Q_OBJECT

public:
    explicit ALiveDot(double size, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
};

}  // namespace tolvex
