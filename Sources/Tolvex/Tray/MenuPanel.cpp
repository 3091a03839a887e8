#include "Tray/MenuPanel.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/ListedPopups.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Tray/MenuPanelPlacement.hpp"

namespace tolvex {

namespace {

constexpr double detailsRadius = 12;

QRegion roundedRegion(const QRect& rect, double radius) {
    return QRegion(kit::roundedPath(QRectF(rect), radius).toFillPolygon().toPolygon());
}

// The load details: one line per text on a rounded card, scrolling when taller than the area allows. A line that the
// room beside the panel cannot hold wraps at words rather than cutting a figure short.
class DetailsCard : public QWidget {
public:
    explicit DetailsCard(const std::vector<std::string>& lines, QWidget* parent) : QWidget(parent) {
        kit::followTheme(this);
        lines_ = new QWidget;
        lines_->setAutoFillBackground(false);
        auto* stack = new QVBoxLayout(lines_);
        stack->setContentsMargins(6, 6, 6, 6);
        stack->setSpacing(0);
        for (const std::string& text : lines) {
            auto* row = new QWidget;
            auto* padding = new QVBoxLayout(row);
            padding->setContentsMargins(8, 6, 8, 6);
            auto* line = new KitLabel(text, row);
            line->setFont(kit::font(13));
            line->setColour(A::fg);
            line->setMinimumHeight(18);
            line->setWrapping(true);
            // As tall as its lines at the card's width.
            QSizePolicy policy = line->sizePolicy();
            policy.setVerticalPolicy(QSizePolicy::Minimum);
            line->setSizePolicy(policy);
            padding->addWidget(line);
            stack->addWidget(row);
        }
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(lines_);
    }

    // The width that holds the widest line on one line, and the height of the lines at a width.
    int contentWidth() const { return lines_->sizeHint().width(); }
    int contentHeight(int width) const {
        return lines_->hasHeightForWidth() ? lines_->heightForWidth(width) : lines_->sizeHint().height();
    }

    // Taller than the area allows: the lines move into a scroll view.
    void scrollWithin() {
        layout()->removeWidget(lines_);
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        kit::followTokenPalette(scroll);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(lines_);
        layout()->addWidget(scroll);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kit::fillRounded(painter, QRectF(rect()), detailsRadius,
                         kit::resolve(MenuPanel::inSkin(A::pop, SkinField::elevated), this));
        kit::strokeRounded(painter, QRectF(rect()), detailsRadius,
                           kit::resolve(MenuPanel::inSkin(A::soft2, SkinField::line), this), 1);
    }

private:
    QWidget* lines_;
};

}  // namespace

// The popup that holds both cards. Qt hands an open popup every key and press of the app, and the pointer grab
// brings it the presses elsewhere on the screen.
class MenuPanelWindow : public QWidget {
public:
    MenuPanelWindow() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        // The press that closes the panel ends there: handed on, a press on the tray icon would open it again.
        setAttribute(Qt::WA_NoMouseReplay);
        setObjectName("MenuPanel");
        // A screen reader finds it as the app's open menu.
        kit::readAs(*this, "MenuPanelWindow", {.role = QAccessible::PopupMenu});
        kit::listAmongWindows(this);
    }

    std::function<void()> onEscape, onPressOutside, onHidden, onContentResized;
    QPointer<QWidget> menu;
    QPointer<DetailsCard> details;

    // The menu card's size: what it asks for, within its bounds.
    QSize menuSize() const { return menu->sizeHint().expandedTo(menu->minimumSize()).boundedTo(menu->maximumSize()); }

    // Without a compositor the clear pixels around the cards would show black: the window is cut to them.
    void maskToCards() {
        if (kit::glassAvailable()) return;
        QRegion cards = roundedRegion(menu->geometry(), MenuPanel::menuRadius);
        if (details) cards += roundedRegion(details->geometry(), detailsRadius);
        setMask(cards);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Escape) return QWidget::keyPressEvent(event);
        if (onEscape) onEscape();
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        const bool inCard = menu->geometry().contains(at) || (details && details->geometry().contains(at));
        if (!inCard) {
            if (onPressOutside) onPressOutside();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (onHidden) onHidden();
    }

    // A card that asks for another size tells the window, which has no layout of its own to do it.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && onContentResized) onContentResized();
        return QWidget::event(event);
    }
};

std::optional<QRect> MenuPanel::screenArea(const QRect& near) {
    QScreen* screen = QGuiApplication::screenAt(near.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    return screen->availableGeometry();
}

DynColor MenuPanel::inSkin(const DynColor& aurora, SkinField field) {
    return Skins::current() == Skin::aurora ? aurora : DynColor(field);
}

MenuPanel::MenuPanel(VisibleFrame visibleFrame) : visibleFrame_(std::move(visibleFrame)) {}

MenuPanel::~MenuPanel() {
    onClosed = [] {};
    close();
}

bool MenuPanel::isShown() const { return window_ && window_->isVisible(); }

QWidget* MenuPanel::window() const { return window_; }

QWidget* MenuPanel::menuCard() const { return window_ ? window_->menu.data() : nullptr; }

QWidget* MenuPanel::details() const { return window_ ? window_->details.data() : nullptr; }

void MenuPanel::toggle(const QRect& icon, std::unique_ptr<QWidget> content) {
    if (isShown()) return close();
    close();
    icon_ = icon;
    auto* window = new MenuPanelWindow;
    window_ = window;
    content->setParent(window);
    window->menu = content.release();
    window->onEscape = [this] { details() ? closeLoadDetails() : close(); };
    window->onPressOutside = [this] { close(); };
    window->onHidden = [this] { close(); };
    window->onContentResized = [this] {
        // A block of another height: the panel keeps its edge beside the icon; the load row the details stood by
        // has moved or gone.
        if (!window_ || menuFrame_.size() == window_->menuSize()) return;
        closeLoadDetails();
        layOut();
    };
    layOut();
    window->show();
    window->menu->show();
}

void MenuPanel::close() {
    if (!window_) return;
    MenuPanelWindow* window = window_;
    window_ = nullptr;
    detailsFrame_.reset();
    // The window goes later: nothing it still handles until then may reach this panel, which may be gone by then.
    window->onEscape = nullptr;
    window->onPressOutside = nullptr;
    window->onHidden = nullptr;
    window->onContentResized = nullptr;
    window->hide();
    window->deleteLater();
    onClosed();
}

void MenuPanel::closeLoadDetails() {
    if (!window_ || !window_->details) return;
    window_->details->hide();
    window_->details->deleteLater();
    window_->details = nullptr;
    detailsFrame_.reset();
    layOut();
}

void MenuPanel::toggleLoadDetails(const QRect& loadRow, const std::vector<std::string>& lines) {
    if (details()) return closeLoadDetails();
    if (!window_) return;
    const QRect menu = menuFrame_;
    const auto area = visibleFrame_(menu);
    if (!area) return;
    auto* card = new DetailsCard(lines, window_);
    const auto frame = MenuPanelPlacement::details(
        menu, loadRow, card->contentWidth(), [card](int width) { return card->contentHeight(width); }, *area);
    if (!frame) {
        delete card;
        return;
    }
    if (card->contentHeight(frame->width()) > frame->height()) card->scrollWithin();
    window_->details = card;
    detailsFrame_ = frame;
    layOut();
    card->show();
}

void MenuPanel::layOut() {
    if (!window_) return;
    QWidget* menu = menuCard();
    const QSize size = window_->menuSize();
    const QRect area = visibleFrame_(icon_).value_or(QRect());
    menuFrame_ = QRect(MenuPanelPlacement::panel(icon_, size, area), size);
    const QRect frame = detailsFrame_ ? menuFrame_.united(*detailsFrame_) : menuFrame_;
    window_->setGeometry(frame);
    menu->setGeometry(menuFrame_.translated(-frame.topLeft()));
    if (window_->details) window_->details->setGeometry(detailsFrame_->translated(-frame.topLeft()));
    window_->maskToCards();
}

}  // namespace tolvex
