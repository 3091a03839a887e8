#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolvex {

class AButton;
class AccountState;
class AStrip;
class CapacityOfferStrip;
class Clock;
class InterfaceState;
class ModelsState;
class SaveProblemStrip;
class ServiceLinks;
class SettingsState;
class TrustWatch;
class WorkspaceRoute;

// The banners of a page under its header: while the app may not read and paste into other applications, a warning
// with the button that asks for access; the offer to move strained local work to the cloud; the settings that could
// not be saved; and, for a moment after the watch sees access arrive, a confirmation. They follow the window's trust
// watch.
class AccessBanners : public QWidget {
    Q_OBJECT

public:
    // The settings, the models, the clock, the workspace, the links and the account are the offer's.
    AccessBanners(const InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                  WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, TrustWatch& watch,
                  QWidget* parent = nullptr);

    AStrip* warning() const { return warning_; }
    AButton* grantButton() const { return grant_; }
    AStrip* confirmation() const { return confirmation_; }
    CapacityOfferStrip* offer() const { return offer_; }
    SaveProblemStrip* saveProblem() const { return saveProblem_; }

    static constexpr double fadeSeconds = 0.25;

private:
    void follow();
    // The confirmation comes and goes with a fade.
    void showConfirmation(bool shown);
    void followMargins();

    TrustWatch& watch_;
    QVBoxLayout* column_;
    AStrip* warning_;
    AButton* grant_;
    CapacityOfferStrip* offer_;
    SaveProblemStrip* saveProblem_;
    AStrip* confirmation_;
    bool confirmationWanted_ = false;
};

}  // namespace tolvex
