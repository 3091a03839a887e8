#include "InlineAssist/GhostOverlay.hpp"

#include <QBitmap>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/Kbd.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

namespace {

constexpr double itemGap = 6;
// A correction replaces the word before the caret: it starts this share of the font size to the right.
constexpr double correctionInset = 0.4;
// The inline form's key cap: its font against the text's, padding, corner radius and fill.
constexpr double capFontShare = 0.62;
constexpr double capFontLeast = 9;
constexpr int capPaddingX = 6;
constexpr int capPaddingY = 2;
constexpr double capRadius = 5;
constexpr double capFillOpacity = 0.08;
// The chip: its largest font, padding, and its distance below the caret's line.
constexpr double chipFontMost = 14;
constexpr int chipPaddingX = 8;
constexpr int chipPaddingY = 3;
constexpr double chipGap = 2;
const QString tabKey = QStringLiteral("Tab");

// Clicks go through it to the field; it never takes the focus.
class GhostPanel : public FloatingPanel {
public:
    GhostPanel() : FloatingPanel("Tolvex ghost", true) {}
};

// The inline form's hint: "Tab" on a faint rounded ground, sized after the text beside it.
class TabCap : public QWidget {
public:
    explicit TabCap(double textPixels) {
        setFont(kit::font(std::max(capFontLeast, capFontShare * textPixels), kit::FontWeight::medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        kit::followTheme(this);
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(tabKey))) + 2 * capPaddingX,
                int(std::ceil(metrics.height())) + 2 * capPaddingY};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, QRectF(rect()), capRadius, kit::resolve(A::fg.opacity(capFillOpacity), this));
        painter.setPen(kit::resolve(A::muted, this));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, tabKey);
    }
};

// Fontconfig's and the style sheets' generic names, which no font carries: the kind of font they stand for.
std::optional<QFont::StyleHint> genericStyle(const QString& family) {
    static const std::map<QString, QFont::StyleHint> generic{
        {"monospace", QFont::Monospace},  {"mono", QFont::Monospace},       {"sans", QFont::SansSerif},
        {"sans-serif", QFont::SansSerif}, {"sans serif", QFont::SansSerif}, {"serif", QFont::Serif},
        {"cursive", QFont::Cursive},      {"fantasy", QFont::Fantasy}};
    const auto found = generic.find(family.toLower());
    return found == generic.end() ? std::nullopt : std::optional(found->second);
}

// The field's own font: a family this system has, or the font of a generic family's kind (Qt's fixed font for a
// monospaced one); else the kit's. Regular; the caller sizes it.
QFont fieldFont(const std::optional<std::string>& family) {
    QFont font = kit::font(1);
    if (!family) return font;
    const QString name = QString::fromStdString(*family);
    if (QFontDatabase::hasFamily(name)) {
        font.setFamilies({name});
    } else if (const auto style = genericStyle(name)) {
        font.setFamilies(
            {*style == QFont::Monospace ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family() : name});
        font.setStyleHint(*style);
    }
    return font;
}

QFont atPixels(QFont font, double pixels) {
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    return font;
}

// The whole pixel size at which the font's line (ascent and descent) is nearest `line`.
int pixelsFilling(const QFont& font, double line) {
    constexpr double reference = 100;
    const double estimate = line * reference / QFontMetricsF(atPixels(font, reference)).height();
    int best = std::max(1, int(std::lround(estimate)));
    const auto miss = [&](int pixels) { return std::abs(QFontMetricsF(atPixels(font, pixels)).height() - line); };
    for (int pixels : {best - 1, best + 1}) {
        if (pixels >= 1 && miss(pixels) < miss(best)) best = pixels;
    }
    return best;
}

// The panel's top that sets the text on a line: its glyphs' height (ascent above the baseline, descent below)
// centred on the line, as a field sets its own, and the baseline on a whole pixel.
int topSettingOnLine(const QWidget& text, double lineTop, double line) {
    const QFontMetricsF metrics(text.font());
    const double baseline = lineTop + (line - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    // The label draws its one line with its whole-pixel ascent above the baseline.
    return int(std::lround(baseline)) - QFontMetrics(text.font()).ascent() - text.y();
}

KitLabel* ghostText(const std::string& text, const QFont& font, DynColor colour) {
    auto* label = uiAnchor(new KitLabel(text), "ghost.text");
    label->setFont(font);
    label->setColour(colour);
    return label;
}

QWidget* inlineRow(const std::string& display, bool isCorrection, const CaretRect& caret, double pixels) {
    auto* row = uiAnchor(new QWidget, "ghost.inline");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(isCorrection ? int(std::lround(correctionInset * pixels)) : 0, 0, 0, 0);
    layout->setSpacing(int(itemGap));
    layout->addWidget(ghostText(display, atPixels(fieldFont(caret.fontFamily), pixels), A::muted), 0, Qt::AlignVCenter);
    layout->addWidget(uiAnchor(new TabCap(pixels), "ghost.key"), 0, Qt::AlignVCenter);
    return row;
}

QWidget* chip(const std::string& display, bool isCorrection, double pixels) {
    auto* chip = uiAnchor(new QWidget, "ghost.chip");
    kit::bordered(chip, SkinField::elevated, kit::metrics::radii().control, SkinField::line);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(chipPaddingX, chipPaddingY, chipPaddingX, chipPaddingY);
    layout->setSpacing(int(itemGap));
    QFont font = kit::font(std::min(chipFontMost, pixels));
    font.setItalic(true);
    // A continuation reads on from what is already typed.
    const std::string text = isCorrection ? display : "…" + display;
    layout->addWidget(ghostText(text, font, SkinField::muted), 0, Qt::AlignVCenter);
    layout->addWidget(new Kbd(tabKey.toStdString()), 0, Qt::AlignVCenter);
    return chip;
}

// Without a compositor the window's clear pixels would show black: it keeps only what the content paints, the
// chip its rounded shape.
void cutToContent(QWidget* panel, QWidget* content, bool inlineForm) {
    if (kit::glassAvailable()) return;
    if (!inlineForm) {
        const auto shape = kit::roundedPath(QRectF(content->geometry()), kit::metrics::radii().control);
        panel->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        return;
    }
    QImage painted(panel->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    content->render(&painted, content->pos(), QRegion(), QWidget::DrawChildren);
    // The cap's faint ground is too clear to count as painted; it keeps its whole shape.
    const auto* cap = content->findChild<QWidget*>("ghost.key");
    const auto capShape = kit::roundedPath(QRectF(cap->geometry().translated(content->pos())), capRadius);
    panel->setMask(QRegion(QBitmap::fromImage(painted.createAlphaMask())) +
                   QRegion(capShape.toFillPolygon().toPolygon()));
}

}  // namespace

GhostOverlay::GhostOverlay() : panel_(new GhostPanel) {}

GhostOverlay::~GhostOverlay() { delete panel_.data(); }

double GhostOverlay::lineHeight(double caretHeight) {
    constexpr double least = 14, most = 64, unknown = 20;
    return caretHeight > 0 ? std::round(std::clamp(caretHeight, least, most)) : unknown;
}

double GhostOverlay::fontPixels(const CaretRect& caret, double line, double logicalDpi) {
    // Sizes at or past these are no text's real size, but a reading gone wrong.
    constexpr double fieldLeast = 6, fieldMost = 72, pointsPerInch = 72;
    if (caret.fontSize && *caret.fontSize > fieldLeast && *caret.fontSize < fieldMost) {
        return *caret.fontSize * logicalDpi / pointsPerInch;
    }
    // The caret spans the field's line: the same font fills it at the field's size.
    return pixelsFilling(fieldFont(caret.fontFamily), line);
}

void GhostOverlay::show(const std::string& display, bool isCorrection, const CaretRect& caret) {
    const CaretRect at = caret.inQtCoordinates();
    const QScreen* screen = caret.screen();
    const double line = lineHeight(at.h);
    constexpr double usualDpi = 96;
    const double pixels = fontPixels(at, line, screen ? screen->logicalDotsPerInchY() : usualDpi);
    const bool inlineForm = at.precise();

    qDeleteAll(panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    QWidget* content = inlineForm ? inlineRow(display, isCorrection, at, pixels) : chip(display, isCorrection, pixels);
    content->setParent(panel_);
    const QSize size = content->sizeHint();
    content->setGeometry(QRect(QPoint(), size));
    // The inline form sits on the caret's line; the chip hangs just below it.
    int top = int(std::lround(at.y + line + chipGap));
    if (inlineForm) {
        content->layout()->activate();
        top = topSettingOnLine(*content->findChild<QWidget*>("ghost.text"), at.y, line);
    }
    panel_->setGeometry(QRect(QPoint(int(std::lround(at.x)), top), size));
    content->show();
    cutToContent(panel_, content, inlineForm);

    windowManager.showAbove(panel_);
}

}  // namespace tolvex
