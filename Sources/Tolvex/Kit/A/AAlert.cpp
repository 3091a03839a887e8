/*
 * Draws the app's own alert and turns a button press, Escape or quit into one integer answer.
 * AAlert builds a DialogPanel holding an ADialogView that reads and edits the alert's public
 * fields by reference, so the alert must outlive both or be forgotten by the panel first. Presses
 * go through press(), which may refuse them, then finish() and end(); Escape enters at finish(),
 * and quit at abandon(). From end() a modal alert leaves through QDialog::done(), while an
 * attached one detaches its panel and calls the stored handler. The two sides hold pointers to
 * each other, so whichever dies first clears the other's.
 */
#include "Kit/A/AAlert.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/KitText.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace m = kit::metrics;

namespace {

// The "warn" icon on its disc: danger on badBg for a critical alert, warn on warnBg for a warning.
class AlertIcon : public QWidget {
public:
    explicit AlertIcon(bool critical) : critical_(critical) {
        setFixedSize(int(m::alertIconFrame), int(m::alertIconFrame));
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        kit::fillRounded(painter, QRectF(rect()), m::capsule, kit::resolve(critical_ ? A::badBg : A::warnBg, this));
        // Centres the icon on the disc: a frame of 40 with an icon of 24 would give an inset of 8
        // on each side.
        const double inset = (m::alertIconFrame - m::alertIconSize) / 2;
        AIcon::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), "warn", m::alertIconWeight,
                     kit::resolve(critical_ ? A::danger : A::warn, this));
    }

private:
    bool critical_;
};

// The field's ground: surface2, with an accent border while the field has the focus and a line border otherwise.
class FieldBox : public QWidget {
public:
    explicit FieldBox(QLineEdit* edit) : edit_(edit) {
        setFixedHeight(int(m::alertFieldHeight));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(int(m::alertFieldPadding), 0, int(m::alertFieldPadding), 0);
        row->addWidget(edit);
        // The focus belongs to the edit, not to this box, so the box watches the edit's events to
        // know when its border must change.
        edit->installEventFilter(this);
        kit::followTheme(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // update() only schedules the paint, so by the time paintEvent asks hasFocus() the edit
        // has its new state. The event is passed on untouched.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRectF area(rect());
        kit::fillRounded(painter, area, m::alertFieldRadius, kit::resolve(A::surface2, this));
        const bool focused = edit_->hasFocus();
        kit::strokeRounded(painter, area, m::alertFieldRadius, kit::resolve(focused ? A::accent : A::line, this),
                           focused ? m::alertFieldFocusBorder : 1);
    }

private:
    QLineEdit* edit_;
};

}  // namespace

ADialogView::ADialogView(AAlert& alert) : alert_(alert) {
    // Must come before the rows are built: buttonRow() and refreshButtons() rely on a button at
    // index 0. The addition is written into the alert itself, so cancelIndex() and press() see it
    // too, and Escape then gives 1000.
    if (alert_.buttons.empty()) alert_.buttons.push_back({"OK"});
    auto* stack = new QVBoxLayout(this);
    const int padding = int(m::alertPadding);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(int(m::alertSpacing));
    stack->addLayout(header());
    if (alert_.field) stack->addWidget(fieldBox());
    stack->addLayout(buttonRow());
    kit::followTheme(this);
}

void ADialogView::refreshButtons() {
    if (buttons_.empty()) return;
    // Both conditions count: a first button the caller disabled stays disabled however much is
    // typed in the field.
    buttons_.front()->setEnabled(alert_.buttons.front().isEnabled && alert_.firstButtonAllowed());
}

void ADialogView::focusStartButton() {
    if (buttons_.empty()) return;
    // With a destructive "Delete" at 0 and "Cancel" at 1 the focus starts on 1. A lone destructive
    // button is its own cancel button, so it gets the focus all the same.
    const auto start = alert_.firstButtonDestructive() ? std::size_t(alert_.cancelIndex()) : 0;
    // The index comes from the alert's public list, which can change after the buttons were made;
    // the clamp keeps it within those that exist.
    buttons_[std::min(start, buttons_.size() - 1)]->setFocus(Qt::OtherFocusReason);
}

void ADialogView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF card(rect());
    kit::fillRounded(painter, card, m::alertRadius, kit::resolve(A::pop, this));
    kit::strokeRounded(painter, card, m::alertRadius, kit::resolve(A::soft2, this), 1);
}

QHBoxLayout* ADialogView::header() {
    auto* row = new QHBoxLayout;
    row->setSpacing(int(m::alertSpacing));
    // An informational alert has no icon, so its texts begin at the card's padding.
    if (alert_.alertStyle != AAlert::Style::informational) {
        row->addWidget(new AlertIcon(alert_.alertStyle == AAlert::Style::critical), 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(int(m::alertTextSpacing));
    auto* title = new KitText;
    title->setTextFont(kit::font(m::alertTitleSize, kit::FontWeight::semibold));
    title->setPlainText(alert_.messageText, A::fg);
    title->setHeading(true);
    // The texts are painted: a screen reader reads them by these names.
    title->setAccessibleName(QString::fromStdString(alert_.messageText));
    texts->addWidget(title);
    if (!alert_.informativeText.empty()) {
        auto* message = new KitText;
        message->setTextFont(kit::font(m::alertMessageSize));
        message->setLineSpacing(m::alertMessageLineSpacing);
        message->setPlainText(alert_.informativeText, A::muted);
        message->setAccessibleName(QString::fromStdString(alert_.informativeText));
        texts->addWidget(message);
    }
    // The stretch gives the texts all the width the icon leaves, which is what long texts wrap to.
    row->addLayout(texts, 1);
    return row;
}

QWidget* ADialogView::fieldBox() {
    edit_ = new QLineEdit(QString::fromStdString(*alert_.field));
    edit_->setObjectName("dialog.field");
    edit_->setFrame(false);
    edit_->setFont(kit::font(m::alertFieldFontSize));
    edit_->setPlaceholderText(QString::fromStdString(alert_.fieldPrompt));
    // Lets the ground and border painted by FieldBox show through the edit.
    edit_->setStyleSheet("QLineEdit { background: transparent; }");
    kit::followTokenPalette(edit_);
    // textEdited fires for the user's edits and not for setText(), so alert.field follows typing
    // and the first button is re-evaluated after each change.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        alert_.field = text.toStdString();
        refreshButtons();
    });
    // Goes through press() and not finish(), so Return in a blank field does nothing.
    connect(edit_, &QLineEdit::returnPressed, this, [this] { alert_.press(0); });
    return new FieldBox(edit_);
}

QHBoxLayout* ADialogView::buttonRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, int(m::alertButtonsTop), 0, 0);
    row->setSpacing(int(m::alertButtonGap));
    row->addStretch(1);
    // The first button stands at the trailing end.
    for (int index = int(alert_.buttons.size()) - 1; index >= 0; --index) {
        const auto& button = alert_.buttons[std::size_t(index)];
        // Destructive is tested first: a destructive button at index 0 looks like danger, not like
        // the primary one.
        const auto kind = button.hasDestructiveAction ? AButtonStyle::Kind::danger
                          : index == 0                ? AButtonStyle::Kind::primary
                                                      : AButtonStyle::Kind::secondary;
        auto* made = new AButton(button.title, {kind, AButtonStyle::Size::m, false});
        made->setObjectName(QString("dialog.button.%1").arg(index));
        made->setEnabled(button.isEnabled);
        connect(made, &QAbstractButton::clicked, this, [this, index] { alert_.press(index); });
        row->addWidget(made);
        // The loop runs from the last index to 0, so inserting at the front restores the order:
        // with three buttons the list grows as 2, then 1 2, then 0 1 2. refreshButtons() and
        // focusStartButton() depend on position matching index.
        buttons_.insert(buttons_.begin(), made);
    }
    // Needed once here, after the list is filled: an alert that opens with a blank field must
    // start with its first button disabled.
    refreshButtons();
    return row;
}

DialogPanel::DialogPanel(AAlert* alert, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), alert_(alert) {
    // The panel is a rectangle and the card inside has rounded corners; the corners left unpainted
    // must stay clear.
    setAttribute(Qt::WA_TranslucentBackground);
    // The quit reaches the application object before it closes the windows, this panel among them.
    qApp->installEventFilter(this);
}

DialogPanel::~DialogPanel() {
    // Gone with its window before the alert ended: the alert has no panel and will not answer.
    if (alert_ == nullptr) return;
    // The alert's QPointer is cleared only later, by the base class destructors, so it is reset by
    // hand. An alert released during this destruction then finds no panel to delete a second time.
    alert_->panel_ = nullptr;
    // The handler may own the alert, as the one from aRename does. Moved to a local, it is
    // destroyed at the end of this body, after the last use of alert_.
    const auto dropped = std::move(alert_->answer_);
    alert_->answer_ = nullptr;
}

void DialogPanel::reject() {
    // After forget() the alert has its answer or is being destroyed, so a late close or Escape has
    // nothing to end.
    if (alert_ == nullptr) return;
    // Closed by the app's quit, the alert was not answered: a question whose answer is kept is asked again.
    if (appQuitting_) {
        alert_->abandon();
        return;
    }
    // Escape's one route: the cancel index, whatever the button's state.
    alert_->finish(alert_->cancelIndex());
}

bool DialogPanel::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too, hence the test on
    // the receiver. Returning false lets the quit go on.
    if (watched != qApp || event->type() != QEvent::Quit) return false;
    appQuitting_ = true;
    // A window that refuses to close stops the quit: by the next turn the app goes on, and so may the alert.
    QTimer::singleShot(0, this, [this] { appQuitting_ = false; });
    return false;
}

void DialogPanel::keyPressEvent(QKeyEvent* event) {
    // A Return that no button took: the default button, unless that one destroys something.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (alert_ != nullptr && !alert_->firstButtonDestructive()) alert_->press(0);
        return;
    }
    // Escape is handled by QDialog here, which calls reject().
    QDialog::keyPressEvent(event);
}

void DialogPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    // The desktop moves the panel when it can; without a window manager it follows the mouse by hand.
    if (windowHandle() != nullptr && windowHandle()->startSystemMove()) return;
    // Keeps the grab point relative to the panel: pressed at (500, 300) with the panel at (400,
    // 250) it is (100, 50), and a mouse at (520, 310) then moves the panel to (420, 260).
    dragFrom_ = event->globalPosition().toPoint() - pos();
}

void DialogPanel::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_) move(event->globalPosition().toPoint() - *dragFrom_);
    QDialog::mouseMoveEvent(event);
}

void DialogPanel::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    QDialog::mouseReleaseEvent(event);
}

void DialogPanel::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Without a compositor the clear corners would show black: only the card is shown.
    if (kit::glassAvailable()) {
        clearMask();
    } else {
        // The mask is cut for the current size, so it has to be made again at each resize.
        setMask(QRegion(kit::roundedPath(QRectF(rect()), m::alertRadius).toFillPolygon().toPolygon()));
    }
}

AAlert::~AAlert() {
    if (panel_ != nullptr) {
        // forget() must precede the delete: otherwise the panel's destructor would write into this
        // half-destroyed alert.
        panel_->forget();
        delete panel_.data();
    }
}

// The first button whose title equals cancelTitle wins. For "Save" and "Cancel" with cancelTitle
// "Cancel" the result is 1, so Escape answers 1001. With no buttons at all it is 0, not -1.
int AAlert::cancelIndex() const {
    if (cancelTitle) {
        const auto found = std::find_if(buttons.begin(), buttons.end(),
                                        [this](const Button& button) { return button.title == *cancelTitle; });
        if (found != buttons.end()) return int(found - buttons.begin());
    }
    return std::max(0, int(buttons.size()) - 1);
}

QPointF AAlert::placement(const QSizeF& size, const std::optional<QRectF>& reference) {
    const QRectF area = reference.value_or(QRectF(0, 0, 1200, 800));
    // Without a reference, a 420 by 200 panel goes to x = 600 - 210 = 390 and y = 400 - 100 - 64 =
    // 236, the 64 being 8 % of 800.
    return {area.center().x() - size.width() / 2,
            area.center().y() - size.height() / 2 - m::alertRaise * area.height()};
}

// An alert without a field never holds its first button back; an empty or blank field does.
bool AAlert::firstButtonAllowed() const { return !field || !text::trimmedHorizontalSpace(*field).empty(); }

bool AAlert::firstButtonDestructive() const { return !buttons.empty() && buttons.front().hasDestructiveAction; }

void AAlert::make(QWidget* parent) {
    auto* panel = new DialogPanel(this, parent);
    // The colours are the app's when the alert is shown.
    kit::forceAppearance(panel, ThemeHub::shared().appearance());
    auto* view = new ADialogView(*this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(view);
    const int width = int(m::alertWidth);
    // The texts wrap, so the height is asked for the fixed width and only then raised to the
    // minimum.
    const int height = std::max(int(m::alertMinHeight), box->heightForWidth(width));
    panel->setFixedSize(width, height);
    // A screen reader announces the alert by its question.
    panel->setWindowTitle(QString::fromStdString(messageText));
    panel->setAccessibleName(QString::fromStdString(messageText));
    panel->setAccessibleDescription(QString::fromStdString(informativeText));
    if (view->edit() != nullptr) {
        view->edit()->setFocus();
    } else {
        view->focusStartButton();
    }
    panel_ = panel;
}

int AAlert::runModal() {
    make(nullptr);
    const auto* over = QApplication::activeWindow();
    std::optional<QRectF> reference;
    if (over != nullptr) {
        reference = QRectF(over->frameGeometry());
    } else if (const auto* screen = QGuiApplication::primaryScreen()) {
        reference = QRectF(screen->availableGeometry());
    }
    panel_->move(placement(panel_->size(), reference).toPoint());
    panel_->setWindowModality(Qt::ApplicationModal);
    const int answer = panel_->exec();
    // The panel may have been destroyed while exec() ran its event loop; the QPointer is then null
    // and there is nothing left to release.
    if (panel_ != nullptr) {
        panel_->hide();
        panel_->forget();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    return answer;
}

void AAlert::beginSheetModal(QWidget* window, std::function<void(int answer)> handler) {
    make(window);
    attached_ = true;
    parent_ = window;
    answer_ = std::move(handler);
    const std::optional<QRectF> reference =
        window != nullptr ? std::optional<QRectF>(QRectF(window->frameGeometry())) : std::nullopt;
    // Placed before show(), so the panel does not appear elsewhere and jump.
    panel_->move(placement(panel_->size(), reference).toPoint());
    // Shared ownership: the panel keeps the alert until the answer is given.
    panel_->keep(weak_from_this().lock());
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
}

bool AAlert::showing(const QWidget* over) {
    if (over == nullptr) return false;
    // Only panels attached by beginSheetModal() are children of a window; a modal one has no
    // parent and is not found. A panel that was answered but not yet deleted has no alert and does
    // not count.
    const auto panels = over->findChildren<DialogPanel*>(Qt::FindDirectChildrenOnly);
    return std::any_of(panels.begin(), panels.end(),
                       [](const DialogPanel* panel) { return panel->alert() != nullptr; });
}

void AAlert::press(int index) {
    if (index < 0 || index >= int(buttons.size()) || !buttons[std::size_t(index)].isEnabled) return;
    if (index == 0 && !firstButtonAllowed()) return;
    finish(index);
}

void AAlert::finish(int index) { end(firstButtonReturn + index); }

void AAlert::abandon() { end(noAnswer); }

void AAlert::end(int answer) {
    // Makes a second ending harmless: for an attached alert panel_ is cleared below before the
    // handler runs, so the handler is called at most once.
    if (panel_ == nullptr) return;
    QPointer<DialogPanel> panel = panel_;
    if (!attached_) {
        // Only makes exec() return the answer; runModal() then releases the panel.
        panel->done(answer);
        return;
    }
    panel_ = nullptr;
    panel->forget();
    panel->hide();
    // Detached from the window, the panel is no longer deleted with it if the handler closes that
    // window.
    panel->setParent(nullptr);
    // Taken out of the alert first: a handler that owns its alert would otherwise form a cycle
    // that keeps both alive.
    auto handler = std::move(answer_);
    answer_ = nullptr;
    // The handler may destroy the window, and the QPointer tells whether it still exists
    // afterwards.
    const QPointer<QWidget> parent = parent_;
    // The panel may hold the last reference to this alert: it goes after the handler has run.
    panel->deleteLater();
    if (handler) handler(answer);
    if (parent != nullptr) parent->activateWindow();
}

void aRename(QWidget* owner, Binding<bool> isPresented, std::string title, std::string text, std::string prompt,
             std::string save, std::string cancel, std::function<void(const std::string& name)> perform) {
    auto alert = std::make_shared<AAlert>();
    alert->messageText = std::move(title);
    alert->field = std::move(text);
    alert->fieldPrompt = std::move(prompt);
    // Copied here because the next line moves the string into the button; the two must be equal
    // for Escape to find the button.
    alert->cancelTitle = cancel;
    alert->buttons = {{std::move(save)}, {std::move(cancel)}};
    const auto answered = [alert, isPresented, perform](int answer) {
        // Cleared before the answer is looked at, so cancel, quit and a blank name reset the flag
        // as well.
        isPresented.set(false);
        if (answer != AAlert::firstButtonReturn) return;
        const auto name = text::trimmed(alert->field.value_or(""));
        if (!name.empty()) perform(name);
    };
    QObject* context = owner != nullptr ? static_cast<QObject*>(owner) : qApp;
    // With the owner as context the timer is dropped if the owner dies first, so the raw pointer
    // is valid inside. The closure keeps the alert alive meanwhile.
    QTimer::singleShot(0, context, [owner, alert, isPresented, answered] {
        // The flag may have been cleared during the turn in between; then no prompt appears.
        if (!isPresented.get()) return;
        QWidget* window = QApplication::activeWindow();
        if (window == nullptr && owner != nullptr) window = owner->window();
        // Another alert's panel is refused as a parent: it is deleted once its own alert ends and
        // would take this prompt with it.
        if (window == nullptr || !window->isVisible() || qobject_cast<DialogPanel*>(window) != nullptr) {
            answered(alert->runModal());
            return;
        }
        alert->beginSheetModal(window, answered);
    });
}

}  // namespace tolvex
