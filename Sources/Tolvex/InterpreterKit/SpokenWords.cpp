#include "InterpreterKit/SpokenWords.hpp"

#include <QDynamicPropertyChangeEvent>
#include <QFontMetricsF>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

SpokenWords::SpokenWords(QWidget* parent) : KitText(parent) { setSelectable(true); }

void SpokenWords::setWords(std::vector<std::string> tokens, int index, const QFont& font, bool soft) {
    if (index >= int(tokens.size())) index = -1;
    const bool relaid = tokens != tokens_ || font != font_;
    if (!relaid && index == index_ && soft == soft_) return;
    const bool cameUp = index_ < 0 && index >= 0;
    tokens_ = std::move(tokens);
    index_ = index;
    soft_ = soft;
    if (font != font_) {
        font_ = font;
        setTextFont(font);
    }
    write();
    if (relaid) updateGeometry();
    const double before = lineTop_;
    measure();
    if (cameUp || lineTop_ != before) onLine();
}

// Only the colours of the runs change from word to word, so the rows around keep their layout.
void SpokenWords::write() {
    restyle([this, tokens = tokens_, index = index_, soft = soft_](QTextCursor& cursor, const auto& colour) {
        QTextCharFormat plain;
        plain.setForeground(colour(kit::foregroundOf(this)));
        QTextCharFormat lit = plain;
        const SkinColors& skin = SkinColors::current();
        if (soft) {
            lit.setForeground(colour(skin.accent));
            lit.setFontUnderline(true);
            lit.setUnderlineColor(colour(skin.accent));
        } else {
            lit.setBackground(colour(skin.mark));
            lit.setForeground(colour(skin.markText));
        }
        for (int i = 0; i < int(tokens.size()); ++i)
            cursor.insertText(QString::fromStdString(tokens[i]), i == index ? lit : plain);
    });
}

void SpokenWords::measure() { lineTop_ = lineTop(tokens_, index_, font_, width_); }

double SpokenWords::lineTop(const std::vector<std::string>& tokens, int index, const QFont& font, double width) {
    if (index < 0 || index >= int(tokens.size()) || width <= 0) return 0;
    const QFontMetricsF metrics(font);
    const double line = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    std::string upToLit;
    for (int i = 0; i <= index; ++i) upToLit += tokens[i];
    QTextDocument measured;
    measured.setDocumentMargin(0);
    measured.setDefaultFont(font);
    measured.setPlainText(QString::fromStdString(upToLit));
    measured.setTextWidth(width);
    return std::max(0.0, std::ceil(measured.size().height()) - line);
}

// The words not lit take the surrounding foreground: a new one set on the view is written at once.
bool SpokenWords::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "kitForeground")
        write();
    return KitText::event(event);
}

void SpokenWords::resizeEvent(QResizeEvent* event) {
    KitText::resizeEvent(event);
    if (width() == width_) return;
    width_ = width();
    const double before = lineTop_;
    measure();
    if (lineTop_ != before) onLine();
}

void SpokenWords::showEvent(QShowEvent* event) {
    KitText::showEvent(event);
    if (index_ >= 0) onLine();
}

}  // namespace tolvex
