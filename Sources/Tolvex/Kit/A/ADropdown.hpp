#pragma once

#include <QAbstractButton>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "Kit/A/AChip.hpp"
#include "Kit/Base/Binding.hpp"
#include "Kit/DS/DSOption.hpp"
#include "Kit/Popups/MenuAnchor.hpp"
#include "Kit/Popups/PopUpMenu.hpp"

namespace tolvex {

// The option a picker shows for `selection`: the first item whose value equals it; headers and separators never
// match.
template <class T>
const DSOption<T>* currentOption(const std::vector<DSOption<T>>& options, const T& selection) {
    for (const auto& option : options) {
        if (option.kind == DSOptionKind::item && option.value && *option.value == selection) return &option;
    }
    return nullptr;
}

// What both dropdowns pick from: the caller's selection, the options and an optional fixed label.
template <class T>
struct OptionChoice {
    Binding<T> selection;
    std::vector<DSOption<T>> options;
    std::optional<std::string> label;

    std::string currentTitle() const {
        const auto* current = currentOption(options, selection.get());
        return current ? current->title : std::string();
    }
    std::string title() const { return label ? *label : currentTitle(); }

    // Opens the options under the anchor's control, nothing while it is not on screen; a pick writes the selection,
    // then `picked` runs.
    template <class Picked>
    void open(MenuAnchor& anchor, Picked picked) const {
        auto* view = anchor.view();
        if (view == nullptr) return;
        popUpMenu<T>(view, options, selection.get(), [set = selection.set, picked](const T& value) {
            set(value);
            picked();
        });
    }
};

// The widget of ADropdown, without its value type: the title and " ▾" on a soft rounded ground, 0.45 opaque and
// deaf to clicks while disabled.
class ADropdownBase : public QAbstractButton {
    Q_OBJECT

public:
    // The text shown before the triangle.
    virtual std::string title() const = 0;
    // Takes up the caller's current selection: title, anchor name and spoken name.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    ADropdownBase(std::string accessibility, QWidget* parent);
    // Shows the options over this control; nothing while it is not on screen.
    virtual void open() = 0;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

    MenuAnchor anchor_;

private:
    std::string accessibility_;
};

// A compact picker: shows the chosen option's title (or `label`) and opens the popup list of `options` under itself;
// a pick writes `selection`.
template <class T>
class ADropdown : public ADropdownBase {
public:
    ADropdown(Binding<T> selection, std::vector<DSOption<T>> options, std::optional<std::string> label,
              std::string accessibility, QWidget* parent = nullptr)
        : ADropdownBase(std::move(accessibility), parent),
          choice_{std::move(selection), std::move(options), std::move(label)} {
        refresh();
    }

    std::string title() const override { return choice_.title(); }

protected:
    // The control may be gone by the time of the pick (its view built anew while the list was open).
    void open() override {
        choice_.open(anchor_, [self = QPointer(this)] {
            if (self) self->refresh();
        });
    }

private:
    OptionChoice<T> choice_;
};

// The widget of AChipMenu, without its value type: an AChip whose label ends in " ▾". It opens even while
// disabled, since it does not follow the enabled state of its surroundings. A reader hears a button with a popup,
// never selected, named by what it shows (after the caller's accessibility text and ": ", when there is one).
class AChipMenuBase : public AChip {
    Q_OBJECT

public:
    // The text shown before the triangle, and the option title the derived anchor name uses.
    virtual std::string title() const = 0;
    virtual std::string currentTitle() const = 0;
    // Takes up the caller's current selection: label, anchor name and spoken name.
    void refresh();
    // What a reader says before the shown title: the choice the menu makes.
    void setAccessibility(std::string text);

protected:
    AChipMenuBase(AButtonStyle::Size size, bool selected, std::optional<std::string> icon, std::string anchorName,
                  QWidget* parent);
    virtual void open() = 0;
    bool event(QEvent* event) override;

    MenuAnchor anchor_;

private:
    std::optional<std::string> icon_;
    std::string anchorName_;
    std::string accessibility_;
};

// ADropdown drawn as a chip with an optional leading icon, for toolbars and headers. An empty `anchorName` names
// the control "select:" and the matching option's title.
template <class T>
class AChipMenu : public AChipMenuBase {
public:
    AChipMenu(Binding<T> selection, std::vector<DSOption<T>> options, std::optional<std::string> label,
              AButtonStyle::Size size, bool selected, std::optional<std::string> icon, std::string anchorName,
              QWidget* parent = nullptr)
        : AChipMenuBase(size, selected, std::move(icon), std::move(anchorName), parent),
          choice_{std::move(selection), std::move(options), std::move(label)} {
        refresh();
    }

    std::string title() const override { return choice_.title(); }
    std::string currentTitle() const override { return choice_.currentTitle(); }

protected:
    // The control may be gone by the time of the pick (its view built anew while the list was open).
    void open() override {
        choice_.open(anchor_, [self = QPointer(this)] {
            if (self) self->refresh();
        });
    }

private:
    OptionChoice<T> choice_;
};

}  // namespace tolvex
