#pragma once

#include <QAbstractButton>

#include <optional>
#include <string>
#include <vector>

#include "Kit/AChip.hpp"
#include "Kit/Binding.hpp"
#include "Kit/DSOption.hpp"
#include "Kit/MenuAnchor.hpp"
#include "Kit/PopUpMenu.hpp"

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
        : ADropdownBase(std::move(accessibility), parent), selection_(std::move(selection)),
          options_(std::move(options)), label_(std::move(label)) {
        refresh();
    }

    std::string title() const override {
        if (label_) return *label_;
        const auto* current = currentOption(options_, selection_.get());
        return current ? current->title : std::string();
    }

protected:
    void open() override {
        auto* view = anchor_.view();
        if (view == nullptr) return;
        popUpMenu<T>(view, options_, selection_.get(), [this, set = selection_.set](const T& value) {
            set(value);
            refresh();
        });
    }

private:
    Binding<T> selection_;
    std::vector<DSOption<T>> options_;
    std::optional<std::string> label_;
};

// The widget of AChipMenu, without its value type: an AChip whose label ends in " ▾". It opens even while
// disabled, since it does not follow the enabled state of its surroundings.
class AChipMenuBase : public AChip {
    Q_OBJECT

public:
    // The text shown before the triangle, and the option title the derived anchor name uses.
    virtual std::string title() const = 0;
    virtual std::string currentTitle() const = 0;
    // Takes up the caller's current selection: label and anchor name.
    void refresh();

protected:
    AChipMenuBase(AButtonStyle::Size size, bool selected, std::optional<std::string> icon, std::string anchorName,
                  QWidget* parent);
    virtual void open() = 0;
    bool event(QEvent* event) override;

    MenuAnchor anchor_;

private:
    std::optional<std::string> icon_;
    std::string anchorName_;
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
          selection_(std::move(selection)), options_(std::move(options)), label_(std::move(label)) {
        refresh();
    }

    std::string title() const override { return label_ ? *label_ : currentTitle(); }
    std::string currentTitle() const override {
        const auto* current = currentOption(options_, selection_.get());
        return current ? current->title : std::string();
    }

protected:
    void open() override {
        auto* view = anchor_.view();
        if (view == nullptr) return;
        popUpMenu<T>(view, options_, selection_.get(), [this, set = selection_.set](const T& value) {
            set(value);
            refresh();
        });
    }

private:
    Binding<T> selection_;
    std::vector<DSOption<T>> options_;
    std::optional<std::string> label_;
};

}  // namespace tolvex
