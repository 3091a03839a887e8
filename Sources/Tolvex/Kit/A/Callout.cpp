/*
 * Lays out a symbol beside the caller's content and paints a tinted, bordered ground behind both.
 * The tone decides the colour and, when the caller names no symbol, the symbol too. Colours are
 * kept as DynColor and resolved while painting, so a repaint after a theme change picks up the new
 * ones.
 */
#include "Kit/A/Callout.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

namespace {

namespace m = kit::metrics;

// A system symbol in a square of the text's size, one point below the top, in a colour of its own.
class CalloutSymbol : public QWidget {
public:
    CalloutSymbol(std::string name, DynColor colour, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), colour_(colour) {
        const int side = static_cast<int>(m::calloutFont);
        // The extra point of height is the gap above the symbol, which paintEvent draws as a
        // square starting at y = 1.
        setFixedSize(side, side + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kit::Symbols::paint(painter, QRectF(0, 1, width(), width()), name_, m::dsSymbolWeight,
                            kit::resolve(colour_, this));
    }

private:
    std::string name_;
    DynColor colour_;
};

}  // namespace

// Only a missing symbol falls back to the tone's own; an empty string counts as given and is kept.
Callout::Callout(Tone tone, std::optional<std::string> symbol, QWidget* content, QWidget* parent)
    : QWidget(parent), tone_(tone), symbol_(symbol.value_or(std::string(defaultSymbol(tone)))) {
    // A panel named by what its content reads, so that a reader moving into it hears the message.
    kit::readAs(staticMetaObject, {.role = QAccessible::Grouping, .name = [](const QWidget& callout) {
                                       // content_ is a QPointer, so once the content is deleted
                                       // this is null and the name comes out empty instead of
                                       // reading a dead widget.
                                       auto* content = static_cast<const Callout&>(callout).content_.data();
                                       auto* read = content ? QAccessible::queryAccessibleInterface(content) : nullptr;
                                       return read ? read->text(QAccessible::Name) : QString();
                                   }});
    content_ = content;
    setFont(kit::font(m::calloutFont));
    // The content is used without a check, so it must not be null.
    content->setFont(font());
    kit::setForeground(this, SkinField::muted);
    auto* layout = new QHBoxLayout(this);
    const int padding = static_cast<int>(m::calloutPadding);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(static_cast<int>(m::calloutSpacing));
    layout->addWidget(new CalloutSymbol(symbol_, toneColour(tone), this), 0, Qt::AlignTop);
    // The stretch of 1 against the symbol's 0 hands the spare width to the content; adding it to
    // the layout also makes it a child of the callout.
    layout->addWidget(content, 1, Qt::AlignTop);
    kit::followTheme(this);
}

DynColor Callout::toneColour(Tone tone) {
    switch (tone) {
        case Tone::info:
            return SkinField::accent;
        case Tone::warning:
            return SkinField::warning;
        case Tone::danger:
            return SkinField::dangerText;
        case Tone::success:
            return SkinField::success;
    }
    // Reached only by a value outside the four tones.
    return SkinField::accent;
}

std::string_view Callout::defaultSymbol(Tone tone) {
    switch (tone) {
        case Tone::info:
            return "info.circle";
        // Warning and danger share a symbol, so by default the colour alone tells them apart.
        case Tone::warning:
        case Tone::danger:
            return "exclamationmark.circle";
        case Tone::success:
            return "checkmark.circle";
    }
    return "info.circle";
}

void Callout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The ground and its border come from this one colour at two opacities.
    const DynColor colour = toneColour(tone_);
    RoundedGround::paint(painter, QRectF(rect()), kit::resolve(colour.opacity(0.08), this),
                         kit::resolve(colour.opacity(0.3), this), m::calloutRadius(), m::borderedLineWidth);
}

}  // namespace tolvex
