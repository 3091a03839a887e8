#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Base/Binding.hpp"

class QHBoxLayout;
class QLineEdit;
class QRectF;
class QSizeF;

namespace tolvex {

class AAlert;
class AButton;

// The frameless panel an alert is drawn in. Escape chooses the alert's cancel button, enabled or not; the app's quit,
// which closes every window, ends the alert without an answer.
class DialogPanel : public QDialog {
    Q_OBJECT

public:
    DialogPanel(AAlert* alert, QWidget* parent);
    ~DialogPanel() override;

    AAlert* alert() const { return alert_; }
    void forget() { alert_ = nullptr; }
    // Keeps a shared alert alive while the panel exists.
    void keep(std::shared_ptr<AAlert> alert) { kept_ = std::move(alert); }

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AAlert* alert_;
    std::shared_ptr<AAlert> kept_;
    std::optional<QPoint> dragFrom_;  // where a drag by hand grabbed the panel, without a window manager to move it
    bool appQuitting_ = false;        // the app's quit is closing its windows
};

// The drawn alert: the header, the field and the buttons on a pop card with a soft2 border, 420 wide. With no
// buttons it gives the alert one "OK" button. Tab and the arrow keys move the focus between the buttons (the arrows
// as every button's do); Return presses the focused one. An alert whose first button destroys something starts on
// its cancel button, so that a hurried Return never erases.
class ADialogView : public QWidget {
    Q_OBJECT

public:
    explicit ADialogView(AAlert& alert);

    QLineEdit* edit() const { return edit_; }
    // The first button follows the field: it is disabled while the field is blank.
    void refreshButtons();
    // Gives the focus to the button a Return at once presses: the first one, or the cancel one when the first is
    // destructive.
    void focusStartButton();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* header();
    QWidget* fieldBox();
    QHBoxLayout* buttonRow();

    AAlert& alert_;
    QLineEdit* edit_ = nullptr;
    std::vector<AButton*> buttons_;  // by index
};

// The app's own alert and prompt: a title, an optional message, an optional one-line field and a row of buttons,
// drawn by the kit. Its answer is 1000 plus the index of the chosen button. Each question uses a new alert; the
// colours are the app's appearance when it is shown. Main thread only.
class AAlert : public std::enable_shared_from_this<AAlert> {
public:
    enum class Style { informational, warning, critical };

    struct Button {
        std::string title;
        bool hasDestructiveAction = false;
        bool isEnabled = true;
    };

    static constexpr int firstButtonReturn = 1000;
    // The answer of an alert that no button ended: the app quit while it was shown.
    static constexpr int noAnswer = 0;

    AAlert() = default;
    AAlert(const AAlert&) = delete;
    AAlert& operator=(const AAlert&) = delete;
    // Closes a panel still shown, without an answer.
    ~AAlert();

    std::string messageText;
    std::string informativeText;
    Style alertStyle = Style::informational;
    // Index 0 is the default button; with none, one "OK" button is added when the alert is shown.
    std::vector<Button> buttons;
    // When present the alert shows a field starting with this text; every edit is written back, untrimmed.
    std::optional<std::string> field;
    std::string fieldPrompt;
    // The title of the button that Escape chooses; the last button when absent or unmatched.
    std::optional<std::string> cancelTitle;

    // Shows the alert application-modal over the active window and returns the answer. Escape on a one-button alert
    // answers 1000 like its button, also while a field is blank: that answer does not say the field was filled. An
    // alert that the app's quit ends answers `noAnswer`.
    int runModal();
    // Shows the alert over `window` and returns at once; the window stays usable. `handler` runs once with the answer
    // (`noAnswer` when the app's quit ends the alert), after the panel has left the screen and before the window is
    // made active again. Keep the alert alive until then (an alert held by a shared pointer is kept by its panel).
    void beginSheetModal(QWidget* window, std::function<void(int answer)> handler);
    // Whether an alert is shown over the window.
    static bool showing(const QWidget* over);

    // The index Escape chooses.
    int cancelIndex() const;
    // Where a panel of `size` goes: centred horizontally on the reference, raised above its centre by 8 % of its
    // height (y grows downwards). Without a reference, the rectangle (0, 0, 1200, 800).
    static QPointF placement(const QSizeF& size, const std::optional<QRectF>& reference);

    // The panel while the alert is shown.
    DialogPanel* panel() const { return panel_; }

    // A press on a button: ignored out of range, on a disabled button, and on the first button while the field is
    // blank; otherwise the alert ends with that button.
    void press(int index);
    void finish(int index);
    // Ends the alert with `noAnswer`.
    void abandon();
    // Whether the first button may end the alert now.
    bool firstButtonAllowed() const;
    // Whether the first button destroys something: then only a press aimed at it chooses it.
    bool firstButtonDestructive() const;

private:
    friend class DialogPanel;

    void make(QWidget* parent);
    void end(int answer);

    QPointer<DialogPanel> panel_;
    bool attached_ = false;  // shown over a window, answering through `answer_`
    std::function<void(int)> answer_;
    QPointer<QWidget> parent_;
};

// A rename prompt, shown one turn after `isPresented` becomes true (call it after setting the flag): the caller's
// title, a field starting with `text` and the buttons `save` then `cancel`. It is attached to the active window when
// there is a visible one, else run modally. Saving a name that is not blank once trimmed hands it to `perform`
// trimmed; in every case the flag ends false.
void aRename(QWidget* owner, Binding<bool> isPresented, std::string title, std::string text, std::string prompt,
             std::string save, std::string cancel, std::function<void(const std::string& name)> perform);

}  // namespace tolvex
