/*
 * Draws the contact sheet of icons and symbols, once for light and once for dark. sheet walks both
 * catalogues and wraps each entry in a cell that holds a name and a drawing function, so one cell
 * class serves both kinds. The colours are resolved in the cell at paint time, which lets the same
 * code give different results under each panel's forced appearance.
 */
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <string>

#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIcons.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Symbols.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "kit_gallery/GalleryPages.hpp"

namespace tolvex {

namespace {

using Drawing = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// A full row is 5 * 190 + 4 * 6 = 974 px wide, or 1006 with the panel's side margins, so a change
// here widens both sheets.
constexpr int columns = 5;
constexpr double weight = 1.6;
constexpr double sizes[] = {16, 24, 48};

// One drawing at 16, 24 and 48 px on a common baseline, its name below.
class SheetCell : public QWidget {
public:
    SheetCell(std::string name, Drawing draw) : name_(std::move(name)), draw_(std::move(draw)) {
        setFixedSize(190, 74);
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        double x = 4;
        for (const double size : sizes) {
            // Taking the size from 52 puts the bottom edges on one line: the tops are at 36, 28
            // and 4. x runs 4, 30, 64, so the last drawing ends at 112, inside the 190 px cell. A
            // size above 52 would start above the cell.
            draw_(painter, QRectF(x, 52 - size, size, size), kit::resolve(kit::foregroundOf(this), this));
            x += size + 10;
        }
        painter.setFont(kit::font(11, kit::FontWeight::regular));
        painter.setPen(kit::resolve(A::muted, this));
        painter.drawText(QRectF(4, 56, width() - 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(name_));
    }

private:
    std::string name_;
    Drawing draw_;
};

QWidget* grid(std::vector<QWidget*> cells) {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Cells go row by row: index 7 lands in row 1, column 2.
    for (size_t i = 0; i < cells.size(); ++i) layout->addWidget(cells[i], int(i) / columns, int(i) % columns);
    return grid;
}

// Every icon and symbol in one appearance, on that appearance's background.
QWidget* sheet(Appearance appearance) {
    auto* panel = new QWidget;
    // Forced on the panel, not the page, so that two sheets can differ side by side.
    kit::forceAppearance(panel, appearance);
    kit::bordered(panel, A::bg, 12, A::line);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(10);

    layout->addWidget(galleryHeading(appearance == Appearance::dark ? "Icons, dark" : "Icons, light"));
    std::vector<QWidget*> icons;
    for (const auto& [name, path] : AIcons::paths()) {
        icons.push_back(
            new SheetCell(std::string(name), [name](QPainter& painter, const QRectF& frame, const QColor& colour) {
                AIcon::paint(painter, frame, name, weight, colour);
            }));
    }
    layout->addWidget(grid(icons));

    layout->addWidget(galleryHeading("Symbols"));
    std::vector<QWidget*> symbols;
    for (const auto& symbol : kit::Symbols::all()) {
        symbols.push_back(new SheetCell(
            symbol.name, [name = symbol.name](QPainter& painter, const QRectF& frame, const QColor& colour) {
                kit::Symbols::paint(painter, frame, name, weight, colour);
            }));
    }
    layout->addWidget(grid(symbols));
    layout->addStretch(1);
    return panel;
}

}  // namespace

// sheet is passed as a function; lightAndDarkPage calls it once for each appearance.
QWidget* iconsPage(KitContext&) { return lightAndDarkPage(sheet); }

}  // namespace tolvex
