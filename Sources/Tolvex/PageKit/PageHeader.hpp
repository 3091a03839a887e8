#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "State/WorkspacePage.hpp"

class QAbstractButton;

namespace tolvex {

class AccountState;
class InterfaceState;
class KitContext;
class ServiceLinks;
class WorkspaceRoute;

// The round back-arrow button; Alt+Left presses it while its window is active (Ctrl+Left moves by word in text).
QAbstractButton* makeBackButton(const KitContext& ui, const std::string& anchorName, std::function<void()> action,
                                QWidget* parent);

// The chip that says whether a page's work runs in the cloud or on this computer; a click opens the models section,
// or, for the cloud without an account, starts the sign-in.
QAbstractButton* makeSourceChip(const KitContext& ui, WorkspaceRoute& workspace, ServiceLinks& links,
                                AccountState& account, bool cloud, bool small, QWidget* parent);

// The 52-point top line of a workspace page: the back button, the title and subtitle, then the page's own actions,
// the source chip and the toggle of the page's right panel.
class PageHeader : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        std::string title{};
        std::string subtitle{};                       // empty: none
        std::optional<bool> cloud{};                  // none: no source chip
        std::optional<WorkspacePage> panelPage{};     // none: no panel toggle
        std::optional<std::function<void()>> back{};  // none: no back button
        std::vector<QWidget*> actions{};              // taken over by the header
    };

    static constexpr int headerHeight = 52;

    PageHeader(const InterfaceState& ui, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
               Fields fields, QWidget* parent = nullptr);

private:
    void followPanel();

    const InterfaceState& ui_;
    WorkspaceRoute& workspace_;
    std::optional<WorkspacePage> panelPage_;
    QAbstractButton* toggle_ = nullptr;
};

}  // namespace tolvex
