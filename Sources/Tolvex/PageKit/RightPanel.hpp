#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "State/SettingsSection.hpp"

class QVBoxLayout;

namespace tolvex {

class WorkspaceRoute;

// A page's column of quick options at its right edge, 272 wide: the options in 240 at the top, then at the foot an
// optional hint and the link into the page's settings section.
class RightPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 272;
    static constexpr int contentWidth = 240;

    // `hint` (may be null) and `content` are taken over by the panel.
    RightPanel(WorkspaceRoute& workspace, const std::string& settingsTitle, SettingsSection section, QWidget* hint,
               const std::vector<QWidget*>& content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

// The caption over a group of options in a right panel.
QWidget* makePanelCaption(const std::string& text, QWidget* parent = nullptr);

// A labelled row of a right panel: the title, wrapping when long, on the leading side and the control on the
// trailing side; without a title the control alone at the leading padding. At least 40 high.
class PanelRow : public QWidget {
    Q_OBJECT

public:
    PanelRow(const std::string& title, QWidget* control, QWidget* parent = nullptr);
};

// A selectable option row of a right panel; the whole row takes the click. A screen reader reads it as a radio
// button of its group, checked while selected.
class PanelOption : public QAbstractButton {
    Q_OBJECT

public:
    PanelOption(const std::string& title, const std::string& detail, bool selected, std::function<void()> action,
                QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
};

}  // namespace tolvex
