#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Dictation/PanelWindow.hpp"
#include "Dictation/X11PanelWindow.hpp"

class QScreen;
class QWidget;

namespace tolvex {

class GrammarCardView;
class InterfaceState;
class ModelsState;
class SettingsState;

// The grammar card's window: a frameless tool window in the bottom-right corner of the caret's screen that stays
// above the others on every desktop and takes clicks but never the keyboard focus, so the field's application stays
// in front. Made once; every show replaces its content and puts it back in the corner at the kept size. The user
// may move it (forgotten at the next show) and resize it by its grip or edges (remembered). Main thread only.
class GrammarCardOverlay : public QObject {
    Q_OBJECT

public:
    static constexpr QSizeF minimumSize{260, 150};
    static constexpr QSizeF defaultSize{340, 260};
    static constexpr double cornerInset = 16;

    GrammarCardOverlay(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models);
    ~GrammarCardOverlay() override;

    // The file that keeps the card's size across launches ("AssistCardSize"), replaceable for tests.
    std::filesystem::path defaultsFile;
    // The name of the application in front; "Tolvex" for our own process. Replaceable for tests.
    std::function<std::optional<std::string>()> frontApplication = liveFrontApplication;
    PanelWindowCalls windowManager = X11PanelWindow::calls();

    // Replaces the card's content with the corrections of `original` into `corrected`, sizes it, puts it in the
    // corner of `screen`'s visible area (the primary screen's without one) and shows it without taking the focus.
    void show(const std::string& original, const std::string& corrected, QScreen* screen, std::function<void()> apply,
              std::function<void()> dismiss);

    // The card on screen says that its fix could not be applied; the next show forgets it.
    void noteFixNotApplied();

    QWidget* panel() const { return panel_; }
    // Null before the first show.
    GrammarCardView* view() const;

    // The size kept from the user's last resize, raised to the minimum; the default without a usable one.
    QSizeF keptSize() const;
    // Stores the size as given.
    void setKeptSize(QSizeF size);
    // A stored value read as a size: exactly two numbers, width then height.
    static QSizeF keptSizeOf(const QVariant& stored);

    // The card's frame (y down) for the kept size in a screen's visible area: fitted into the area less 32 (never
    // below the minimum), 16 inside its bottom-right corner.
    static QRectF frame(QSizeF kept, QRectF visibleArea);

    static std::optional<std::string> liveFrontApplication();

private:
    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    QPointer<QWidget> panel_;
};

}  // namespace tolvex
