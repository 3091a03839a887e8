/*
 * Builds a window of fixed geometry from widgets placed by hand, without layouts: text rows
 * stacked from the top and a frameless editor in the space left under them. The colours are chosen
 * once, in the constructor, and set through palettes. Child widgets get the window as parent, so
 * destroying it through window_ also destroys them, the editor included. The static functions at
 * the end are the defaults of the header's replaceable hooks.
 */
#include "SelfCheck/DemoHost.hpp"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include "OtherApps/TextSystem.hpp"

namespace tolvex {

namespace {

struct Colours {
    QColor ink, label, separator;
};

Colours colours(bool dark) {
    if (dark)
        return {QColor::fromRgbF(0.93f, 0.93f, 0.93f), QColor::fromRgbF(0.6f, 0.6f, 0.6f),
                QColor::fromRgbF(0.22f, 0.22f, 0.22f)};
    return {QColor::fromRgbF(0.1f, 0.1f, 0.1f), QColor::fromRgbF(0.52f, 0.52f, 0.52f),
            QColor::fromRgbF(0.9f, 0.9f, 0.9f)};
}

QLabel* textLabel(QWidget* parent, const std::string& text, const QColor& colour, QRect frame) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setGeometry(frame);
    return label;
}

// A plain child QWidget paints no background unless auto-fill is on, so a separator would stay
// invisible with the palette alone.
void paint(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

QColor DemoHost::ground(bool dark) { return dark ? QColor::fromRgbF(0.118f, 0.122f, 0.145f) : QColor(Qt::white); }

DemoHost::DemoHost(const std::string& title, const std::vector<Row>& rows, QSize size,
                   const std::optional<std::string>& theme)
    : dark_(isDark(theme)), window_(std::make_unique<QWidget>()) {
    const Colours look = colours(dark_);
    window_->setWindowTitle(QString::fromStdString(title));
    window_->resize(size);
    paint(window_.get(), QPalette::Window, ground(dark_));
    // `y` is the top of the next row. Two rows put their separators at 41 and 83, the last pixel
    // line of each, and the editor starts at 84.
    int y = 0;
    for (const auto& [label, value] : rows) {
        textLabel(window_.get(), label, look.label, QRect(22, y + 11, 92, 20));
        // The width leaves 20 at the right edge: a 680 wide window gives 544, from 116 to 660.
        textLabel(window_.get(), value, look.ink, QRect(116, y + 11, size.width() - 136, 20));
        y += rowHeight;
        auto* separator = new QWidget(window_.get());
        paint(separator, QPalette::Window, look.separator);
        separator->setGeometry(0, y - 1, size.width(), 1);
    }
    // A plain editor: it makes no substitutions of quotes, dashes or spellings, and no rich text.
    editor_ = new QPlainTextEdit(window_.get());
    editor_->setGeometry(0, y, size.width(), size.height() - y);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = editor_->font();
    font.setPixelSize(21);
    editor_->setFont(font);
    editor_->document()->setDocumentMargin(16);
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, ground(dark_));
    palette.setColor(QPalette::Text, look.ink);
    editor_->setPalette(palette);
}

DemoHost::~DemoHost() = default;

void DemoHost::raise(DemoHost& host) {
    host.window().show();
    host.window().raise();
    host.window().activateWindow();
}

// Qt's own view comes first; the desktop is asked only when Qt already takes the window for the
// active one.
bool DemoHost::liveInFront(const DemoHost& host) {
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || !host.window().isActiveWindow()) return false;
    return TextSystem::system.frontmostPid() == getpid();
}

// With the application as context, `then` runs on its thread and is dropped if the application
// goes first.
void DemoHost::liveSleep(int ms, std::function<void()> then) {
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(then));
}

}  // namespace tolvex
