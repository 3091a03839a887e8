/*
 * Shows a small note, either as plain text or as a sentence with a link in it. SNote chooses the
 * form when it is constructed: with a link, noteRuns writes the coloured runs and an SNoteLink
 * wraps the text, so that the whole sentence is the button. SNoteLink also serves SLinkStrip,
 * which passes in a text of its own.
 */
#include "SettingsSection/SNote.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextCursor>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitText.hpp"

namespace tolvex {

namespace {

constexpr double noteTextSize = 12;
constexpr double noteLineSpacing = 3;
constexpr int notePadding = 4;
constexpr double noteRingRadius = 4;

// The note's sentence with its link: `text` and a blank in subtle, the link and its chevron in the accent colour,
// then the full stop and `after` in subtle again.
KitText::Writer noteRuns(std::string text, std::string link, std::string after) {
    // Takes ownership of the strings, because the writer outlives the call that made it.
    return [text = std::move(text), link = std::move(link), after = std::move(after)](
               QTextCursor& cursor, const std::function<QColor(const DynColor&)>& colour) {
        QTextCharFormat note;
        note.setForeground(colour(A::subtle));
        QTextCharFormat linked;
        linked.setForeground(colour(A::accent));
        cursor.insertText(QString::fromStdString(text + " "), note);
        cursor.insertText(QString::fromStdString(link + " \u203A"), linked);
        // The full stop belongs to what follows. "See", "About" and an empty `after` give "See
        // About ›"; with "Thanks" as `after` it becomes "See About ›. Thanks".
        if (!after.empty()) cursor.insertText(QString::fromStdString(". " + after), note);
    };
}

}  // namespace

SNote::SNote(std::string text, std::optional<std::string> link, std::string after, std::function<void()> action,
             QWidget* parent)
    : QWidget(parent), text_(new KitText), action_(std::move(action)) {
    text_->setTextFont(kit::font(noteTextSize));
    text_->setLineSpacing(noteLineSpacing);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(notePadding, 0, notePadding, 0);
    row->setSpacing(0);
    // In this form `after` and `action` have no effect.
    if (!link) {
        text_->setPlainText(text, A::subtle);
        row->addWidget(text_);
        return;
    }
    text_->setWriter(noteRuns(std::move(text), std::move(*link), std::move(after)));
    link_ = new SNoteLink(text_, this);
    connect(link_, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
    // The row takes the link and not the text, which by now sits in the link's own layout.
    row->addWidget(link_);
}

SNoteLink::SNoteLink(KitText* text, QWidget* parent) : QAbstractButton(parent), text_(text) {
    // Set for the class and not for one widget, so the name is read from whichever link is passed
    // in. As a leaf it hides the inner text, which would otherwise be read twice.
    kit::readAs(staticMetaObject,
                {.role = QAccessible::Link,
                 .name =
                     [](const QWidget& link) {
                         return static_cast<const SNoteLink&>(link).textView()->document().toPlainText();
                     },
                 .leaf = true});
    // Lets clicks on the words fall through to the button around them.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(text_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this, layouts would not ask how tall the wrapped text gets at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    kit::takeKeyboardFocus(this);
}

// QAbstractButton leaves painting to its subclasses; the text is a child that draws itself, so
// only the focus ring is left to do.
void SNoteLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::paintFocusRing(painter, this, QRectF(rect()), noteRingRadius);
}

}  // namespace tolvex
