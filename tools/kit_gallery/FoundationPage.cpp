/*
 * Builds the gallery page for colours, window backgrounds and rounded shapes. Two grids walk the
 * token enumerations by number and make a named swatch for each value; framed backgrounds and a
 * row of shapes follow. A swatch keeps its colour unresolved and resolves it against its own
 * widget at each paint, so one colour can come out differently as the theme changes. The helpers
 * return widgets without a parent, and the layout they are added to gives them one.
 */
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <string>

#include "Kit/A/ABackground.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinBackdrop.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "kit_gallery/GalleryPages.hpp"

namespace tolvex {

namespace {

// A colour over a checkerboard, so that its opacity shows, with a hairline around it.
class Swatch : public QWidget {
public:
    explicit Swatch(DynColor colour, QWidget* parent = nullptr) : QWidget(parent), colour_(colour) {
        setFixedSize(56, 36);
        kit::followTheme(this);
    }

protected:
    // The order matters: the checkerboard, then the colour over it, both clipped to the rounded
    // shape, and last the hairline with the clip off, so that the clip cannot trim it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset turns the 56 by 36 widget into a 55 by 35 clip area, which keeps
        // the fill from showing outside the hairline.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setClipPath(kit::roundedPath(area, 6));
        for (int y = 0; y < height(); y += 6) {
            for (int x = 0; x < width(); x += 6) {
                // x and y are multiples of 6, so the division is exact and its parity picks the
                // shade: (0, 0) gives 0 and white, (6, 0) gives 1 and grey, (6, 6) gives 2 and
                // white again.
                painter.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? QColor(0xCC, 0xCC, 0xCC) : QColor(0xFF, 0xFF, 0xFF));
            }
        }
        painter.fillRect(rect(), kit::resolve(colour_, this));
        painter.setClipping(false);
        kit::strokeRounded(painter, QRectF(rect()), 6, kit::resolve(A::soft2, this), 1);
    }

private:
    DynColor colour_;
};

// The font is set here, before the label is returned, so a caller such as padded can measure the
// text as it will be drawn.
KitLabel* label(const std::string& text, double points, kit::FontWeight weight, DynColor colour) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(points, weight));
    label->setColour(colour);
    return label;
}

// A named swatch: the colour above its name.
QWidget* namedSwatch(DynColor colour, std::string_view name) {
    auto* cell = new QWidget;
    cell->setFixedWidth(84);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new Swatch(colour));
    layout->addWidget(label(std::string(name), 11, kit::FontWeight::regular, A::muted));
    return cell;
}

// Cells fill the grid row by row: with 9 columns, index 10 lands in row 1, column 1. The column
// count must be above zero because it is a divisor. cell is called at once for each index and is
// not kept.
QWidget* swatchGrid(int count, int columns, const std::function<QWidget*(int)>& cell) {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(10);
    for (int i = 0; i < count; ++i) layout->addWidget(cell(i), i / columns, i % columns);
    // This column is one past the last used one; being empty, it takes the spare width and keeps
    // the cells together.
    layout->setColumnStretch(columns, 1);
    return grid;
}

// A background of a window in a hairline frame, with its name below.
QWidget* tile(QWidget* background, const std::string& name) {
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* frame = new QWidget;
    auto* inside = new QVBoxLayout(frame);
    // The margin leaves room for the hairline: a background of 240 by 140 sits in a frame of 242
    // by 142, so it does not cover the border.
    inside->setContentsMargins(1, 1, 1, 1);
    background->setFixedSize(240, 140);
    inside->addWidget(background);
    kit::bordered(frame, DynColor::srgb(0, 0), 0, A::soft2);
    layout->addWidget(frame);
    layout->addWidget(label(name, 11, kit::FontWeight::regular, A::muted));
    return cell;
}

QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (auto* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return line;
}

QWidget* ground(double width, double height, DynColor fill, std::optional<DynColor> border, double radius,
                double lineWidth) {
    auto* shape = new RoundedGround(fill, border, radius, lineWidth);
    // The casts drop any fraction, so a width of 40.9 would become 40.
    shape->setFixedSize(static_cast<int>(width), static_cast<int>(height));
    return shape;
}

// A short text with room around it, for the bordered and pill grounds.
KitLabel* padded(const std::string& text, DynColor colour, int height) {
    auto* tag = label(text, 12, kit::FontWeight::medium, colour);
    tag->setAlignment(Qt::AlignCenter);
    // The text is centred, so the extra 24 leaves about 12 px on either side. The size is fixed
    // from this text and would not follow a later change of it.
    tag->setFixedSize(tag->sizeHint().width() + 24, height);
    return tag;
}

}  // namespace

QWidget* foundationPage(KitContext&) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    kit::followTokenPalette(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(10);

    layout->addWidget(galleryHeading("A tokens"));
    // The cast relies on the tokens being numbered from 0 to aTokenCount - 1 without gaps; the
    // grid below needs the same of SkinField.
    layout->addWidget(swatchGrid(aTokenCount, 9, [](int i) {
        const auto token = static_cast<AToken>(i);
        return namedSwatch(token, A::name(token));
    }));
    layout->addSpacing(8);
    layout->addWidget(galleryHeading("SkinColors of the current skin"));
    layout->addWidget(swatchGrid(skinFieldCount, 10, [](int i) {
        const auto field = static_cast<SkinField>(i);
        // The colour is looked up in the skin that is current while the page is being built.
        return namedSwatch(SkinColors::current()[field], SkinColors::name(field));
    }));
    layout->addSpacing(8);

    layout->addWidget(galleryHeading("Backgrounds"));
    layout->addWidget(
        row({tile(new ABackground, "ABackground"), tile(new SkinBackdrop, "SkinBackdrop"),
             tile(new VisualEffectBackground(kit::metrics::underWindowBackground), "VisualEffectBackground")}));
    layout->addSpacing(8);

    layout->addWidget(galleryHeading("Shapes"));
    const auto& colours = SkinColors::current();
    // padded fixes the size first; the ground and border are then applied to the finished label.
    auto* bordered = padded("Bordered", colours.fg, 28);
    kit::bordered(bordered, colours.sunken, kit::metrics::radii().control, colours.line);
    auto* pill = padded("Pill", colours.accentText, 22);
    kit::pill(pill, colours.accentSoft, colours.accent.opacity(0.4));
    // The fourth ground passes no border, to show a fill on its own.
    layout->addWidget(row({ground(40, 20, colours.accent, colours.line, kit::metrics::capsule, 1),
                           ground(80, 40, colours.surface, colours.line, kit::metrics::radii().card, 1),
                           ground(40, 40, colours.accentSoft, colours.accent, kit::metrics::capsule, 2),
                           ground(60, 36, colours.sunken, std::nullopt, 4, 1), bordered, pill}));
    layout->addStretch(1);
    return page;
}

}  // namespace tolvex
