#pragma once

#include <string_view>

#include "SettingsSection/SPlainButton.hpp"

namespace tolvex {

class AccountState;
class KitContext;
class ServiceLinks;
class WorkspaceRoute;

// Names where a feature runs: a 7-point dot in the cloud or the local colour, then the source's name and " ›",
// 6 apart, 13 points, muted. A click opens the models section of the settings, on whatever page it stands; it
// changes no setting. For the cloud without an account it asks for the sign-in instead, and a click starts it. A
// screen reader reads a button named by the source.
class SSource : public SPlainButton {
    Q_OBJECT

public:
    SSource(const KitContext& ui, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, bool cloud,
            QWidget* parent = nullptr);

    bool cloud() const { return cloud_; }
    // The source's name as shown, without the chevron.
    const QString& name() const { return name_; }

protected:
    QSizeF labelSize() const override;
    void paintLabel(QPainter& painter, const QRectF& frame) const override;

private:
    QString shown() const;
    std::string_view provider() const;
    void follow();  // the name for the account as it is now

    const KitContext& ui_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    bool cloud_;
    QString name_;
};

}  // namespace tolvex
