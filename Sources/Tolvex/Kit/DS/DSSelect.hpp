#pragma once

#include <QPointer>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kit/Base/Binding.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSOption.hpp"
#include "Kit/Popups/MenuAnchor.hpp"
#include "Kit/Popups/PopUpMenu.hpp"

namespace tolvex {

// How a select looks besides its choices: `label` replaces the chosen title, `icon` the chosen icon (empty: none),
// `prefix` is a muted lead text (empty still counts), and `plain` drops the border and fills only under the pointer.
struct DSSelectLook {
    std::optional<std::string> label = std::nullopt;
    std::optional<std::string> icon = std::nullopt;
    std::optional<std::string> prefix = std::nullopt;
    bool plain = false;
};

// The DS select without its value type: a rounded field showing the current choice, an optional lead text and a
// chevron, named "select:" + prefix + " " + shown text. A click while enabled opens the shared popup list under it.
class DSSelectBase : public DSHoverButton {
    Q_OBJECT

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    std::string shownText() const;
    // None when no icon shows, an empty name included.
    std::optional<std::string> shownIcon() const;
    QFont titleFont() const;
    // The corner radius for the current skin, size and look.
    double cornerRadius() const;
    DSSize selectSize() const { return size_; }

protected:
    struct Choice {
        std::string title;
        std::optional<std::string> icon = std::nullopt;
    };
    DSSelectBase(DSSize size, DSSelectLook look, QWidget* parent);

    // The first item whose value is the selection's; none when nothing matches.
    virtual std::optional<Choice> current() const = 0;
    // Opens the choices in the popup list over `over`; a pick writes the selection and calls `refresh`.
    virtual void openList(QWidget* over) = 0;

    // Renames the anchor and redraws after the shown choice may have changed.
    void refresh();
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();
    void nameAnchor();
    QRectF contentRect() const;
    double fixedWidth() const;
    int titleLines(double width) const;

    DSSize size_;
    DSSelectLook look_;
    MenuAnchor anchor_;
};

// A DS select bound to the caller's value.
template <class T>
class DSSelect : public DSSelectBase {
public:
    DSSelect(Binding<T> selection, std::vector<DSOption<T>> options, DSSize size, DSSelectLook look = {},
             QWidget* parent = nullptr)
        : DSSelectBase(size, std::move(look), parent), selection_(std::move(selection)), options_(std::move(options)) {
        refresh();
    }

protected:
    std::optional<Choice> current() const override {
        const T selected = selection_.get();
        for (const auto& option : options_) {
            if (option.kind == DSOptionKind::item && option.value && *option.value == selected) {
                return Choice{option.title, option.icon};
            }
        }
        return std::nullopt;
    }

    void openList(QWidget* over) override {
        // The pick runs after the list has closed, by when this select may be gone.
        popUpMenu<T>(over, options_, selection_.get(), [self = QPointer<DSSelect>(this)](const T& value) {
            if (!self) return;
            self->selection_.set(value);
            self->refresh();
        });
    }

private:
    Binding<T> selection_;
    std::vector<DSOption<T>> options_;
};

}  // namespace tolvex
