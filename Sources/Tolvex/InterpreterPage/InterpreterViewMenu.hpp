#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>
#include <string>

#include "InterpreterKit/InterpreterViews.hpp"
#include "Kit/Popups/MenuAnchor.hpp"

namespace tolvex {

class KitContext;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// A capsule that pops up the interpreter's two views, the one in use checked; picking one shows the interpreter that
// way. Compact, it shows the icon alone with narrower sides; full, a caret follows the icon.
class InterpreterViewMenu : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double capsuleHeight = 30;
    static constexpr double iconSide = 16;
    static constexpr double spacing = 4;
    static constexpr double compactPadding = 7;
    static constexpr double padding = 10;

    // With `toWindow` set, picking the window calls it instead of switching.
    InterpreterViewMenu(const KitContext& kit, SettingsState& settings, ServiceLinks& links, WorkspaceRoute& workspace,
                        InterpreterViews::Kind current, std::string icon, bool compact,
                        std::optional<std::function<void()>> toWindow, const std::string& anchorName,
                        QWidget* parent = nullptr);

    // Pops the views up under the capsule; nothing while it is not on screen.
    void open();
    // What a pick does.
    void pick(InterpreterViews::Kind kind);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    double sidePadding() const { return compact_ ? compactPadding : padding; }

    const KitContext& kit_;
    SettingsState& settings_;
    ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    InterpreterViews::Kind current_;
    std::string icon_;
    bool compact_;
    std::optional<std::function<void()>> toWindow_;
    MenuAnchor anchor_;
};

}  // namespace tolvex
