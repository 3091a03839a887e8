#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <string>
#include <tuple>

#include "State/SettingsSection.hpp"

namespace tolvex {

class InterfaceState;
class KitLabel;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// One entry of the settings sidebar: a section with its icon (selected on the selection fill, its title in up to
// two lines, the needs-attention dot at its end), the row back to work, or the row back to a listening interpreter.
class SettingsNavItem : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { section, back, listening };
    struct Look {
        Kind kind = Kind::section;
        std::string icon{};
        std::string title{};
        bool selected = false;
        bool attention = false;
    };

    explicit SettingsNavItem(Look look, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The arrows, Home and End are the sidebar's: a button would pass the focus along the window's order.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF titleRect(double width) const;

    Look look_;
};

// The settings area's sidebar: back to work, back to the interpreter while it listens, the sections under their
// group headings and the note that changes are saved at once, or that they are not saved yet while the settings
// cannot be written. It rebuilds when the shown section, the interpreter's status, the attention mark or the
// interface language changes, the keyboard staying on its entry. Escape goes back to work; the arrows, Home and End
// move between the entries, Return and Space open one.
class SettingsNav : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 244;

    SettingsNav(const InterfaceState& ui, const SettingsState& settings, const ServiceLinks& links,
                WorkspaceRoute& workspace, SettingsSection section, QWidget* parent = nullptr);

    void setSection(SettingsSection section);
    // The permissions entry carries the needs-attention dot.
    void setNeedsAttention(bool attention);

    // What the sidebar is built from; a change rebuilds it.
    using Facts = std::tuple<SettingsSection, bool, bool, std::string>;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Facts facts() const;
    bool interpreterListening() const;
    void refresh();
    void rebuild();
    void backToWork();
    void showSaved();

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    SettingsSection section_;
    bool attention_ = false;
    QWidget* body_ = nullptr;
    KitLabel* note_ = nullptr;
    std::optional<Facts> built_;
};

}  // namespace tolvex
