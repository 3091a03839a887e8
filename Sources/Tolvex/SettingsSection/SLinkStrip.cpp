#include "SettingsSection/SLinkStrip.hpp"

#include <QTextCursor>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/SNote.hpp"

namespace tolvex {

namespace {

constexpr double linkStripTextSize = 13;
constexpr double linkStripMarkSize = 10;
constexpr double linkStripLineSpacing = 3;

}  // namespace

SLinkStrip::SLinkStrip(const std::string& text, const std::string& link, const std::string& mark,
                       std::function<void()> action, QWidget* parent)
    : SLinkStrip(linkOf(text, link, mark), std::move(action), parent) {}

SLinkStrip::SLinkStrip(QAbstractButton* link, std::function<void()> action, QWidget* parent)
    : AStrip(Kind::info, "shield", link, parent), link_(link) {
    connect(link, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QAbstractButton* SLinkStrip::linkOf(const std::string& text, const std::string& link, const std::string& mark) {
    auto* words = new KitText;
    words->setTextFont(kit::font(linkStripTextSize));
    words->setLineSpacing(linkStripLineSpacing);
    words->setWriter([text, link, mark](QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour) {
        QTextCharFormat plain;
        plain.setForeground(colour(A::fg));
        QTextCharFormat underlined = plain;
        underlined.setFontUnderline(true);
        cursor.insertText(QString::fromStdString(text + " "), plain);
        cursor.insertText(QString::fromStdString(link), underlined);
        if (mark.empty()) return;
        QTextCharFormat small = plain;
        small.setFont(kit::font(linkStripMarkSize));
        cursor.insertText(QString::fromStdString(mark), small);
    });
    return new SNoteLink(words);
}

}  // namespace tolvex
