#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Style/DynColor.hpp"
#include "TextEngine/WordDiff.hpp"

namespace tolvex {

class AButton;
class InterfaceState;
class KitLabel;
class Localizer;
class ModelsState;
class SettingsState;

// The grammar card's content: a header (how many changes, the application in front, which model proposed it, a close
// button), the corrected text with every change marked, a line and the Accept and Skip buttons, on a rounded card
// whose fill takes the "cardOpacity" setting. Dragging the card outside its controls moves its window; the grip in
// its top-left corner and a band along its edges resize it. It never changes a field and never hides itself: Accept
// calls `apply`, Skip and the close button call `dismiss`. Texts from outside are shown as written.
class GrammarCardView : public QWidget {
    Q_OBJECT

public:
    static constexpr double radius = 22;

    // What the header shows.
    struct Header {
        std::string title;
        std::optional<std::string> application;  // none: no name is shown
        std::string badge;
        DynColor badgeColour;
    };

    // The header for a diff, the application in front (none without one) and the assistant's provider id.
    static Header header(const Localizer& t, const std::vector<DiffOp>& ops,
                         const std::optional<std::string>& frontApplication, const std::string& assistProvider);
    // The two texts a diff spells: the original (same and removed runs) and the corrected (same and added runs).
    static std::pair<std::string, std::string> texts(const std::vector<DiffOp>& ops);

    // `resized` is told the window size when a resize by the grip or by the card's edges ends.
    GrammarCardView(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                    std::vector<DiffOp> ops, std::optional<std::string> frontApplication, std::function<void()> apply,
                    std::function<void()> dismiss, std::function<void(QSize)> resized, QWidget* parent = nullptr);

    // The card's fill opacity: the "cardOpacity" setting, 1 without a number.
    double fillOpacity() const;
    // Shows, under the text, that the fix could not be applied to the field.
    void noteFixNotApplied();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeText();
    QWidget* makeNotice();  // hidden until the fix could not be applied
    QWidget* makeFooter();
    void showTexts();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ModelsState& models_;
    std::vector<DiffOp> ops_;
    std::optional<std::string> frontApplication_;
    std::function<void()> apply_, dismiss_;
    KitLabel* title_ = nullptr;
    QWidget* notice_ = nullptr;
    KitLabel* noticeText_ = nullptr;
    KitLabel* application_ = nullptr;
    QWidget* badgeDot_ = nullptr;
    KitLabel* badge_ = nullptr;
    QWidget* close_ = nullptr;
    AButton* accept_ = nullptr;
    AButton* skip_ = nullptr;
};

}  // namespace tolvex
