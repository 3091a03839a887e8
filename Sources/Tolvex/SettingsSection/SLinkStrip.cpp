/*
 * Sets one wrapping sentence with an underlined link into an information strip and makes the whole
 * sentence clickable. wordsOf builds the text for two uses: the visible sentence, which an
 * SNoteLink turns into a button, and the hidden rulers that reserveHeightOf puts into the same
 * grid cell. The public constructor creates these widgets and hands them to the private one, which
 * lays them out and connects the click.
 */
#include "SettingsSection/SLinkStrip.hpp"

#include <QGridLayout>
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
    : SLinkStrip(new QWidget, new SNoteLink(wordsOf(text, link, mark)), std::move(action), parent) {
    // Kept for reserveHeightOf, whose rulers must carry the same link and mark as the visible text
    // to wrap like it.
    linkText_ = link;
    mark_ = mark;
}

SLinkStrip::SLinkStrip(QWidget* holder, QAbstractButton* link, std::function<void()> action, QWidget* parent)
    : AStrip(Kind::info, "shield", holder, parent), link_(link), cell_(new QGridLayout(holder)) {
    // The link and any texts whose height is reserved share one cell, which takes the tallest of them.
    cell_->setContentsMargins(0, 0, 0, 0);
    cell_->addWidget(link, 0, 0, Qt::AlignVCenter);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    holder->setSizePolicy(policy);
    // `action` is called without a check, so the caller must pass one that can be called.
    connect(link, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

// Rulers are added to those already in the cell, so repeated calls can raise the reserved height
// but not lower it.
void SLinkStrip::reserveHeightOf(const std::vector<std::string>& texts) {
    for (const auto& text : texts) {
        auto* ruler = wordsOf(text, linkText_, mark_);
        auto policy = ruler->sizePolicy();
        // A layout normally skips hidden widgets; retaining the size lets a ruler that is not
        // drawn still count towards the cell's height.
        policy.setRetainSizeWhenHidden(true);
        policy.setHeightForWidth(true);
        ruler->setSizePolicy(policy);
        cell_->addWidget(ruler, 0, 0);
        ruler->hide();
    }
}

KitText* SLinkStrip::wordsOf(const std::string& text, const std::string& link, const std::string& mark) {
    auto* words = new KitText;
    words->setTextFont(kit::font(linkStripTextSize));
    words->setLineSpacing(linkStripLineSpacing);
    // The writer holds its own copies of the strings, so it does not depend on the caller's
    // arguments once wordsOf has returned.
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
    return words;
}

}  // namespace tolvex
