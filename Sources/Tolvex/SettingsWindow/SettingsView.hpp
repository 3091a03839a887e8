#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "Concurrency/MainCalls.hpp"
#include "State/SettingsTab.hpp"

class QLayout;
class QVBoxLayout;

namespace tolvex {

class DSButton;
class DSLabel;
class InterfaceState;
class KitLabel;
class ModelsState;
class PermissionsStatus;
class RecordsState;
class ServiceLinks;
class SettingsDraft;
class SettingsRoute;
class SettingsState;
class SharedData;

// The settings window's content: the title band, the sidebar of tabs with their attention dots, the shown tab's
// page and the footer with Cancel and Save. Edits stay in the draft until Save; a failed save keeps them and the
// footer says why. Escape cancels unless a search combo's popup is open; Ctrl+S saves. Main thread only.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // Takes over `permissions`.
    SettingsView(InterfaceState& ui, ModelsState& models, SettingsState& settings, const SharedData& shared,
                 ServiceLinks& links, const RecordsState& records, SettingsDraft& draft, SettingsTab tab,
                 std::optional<std::string> providerPanel, SettingsRoute& route, PermissionsStatus* permissions,
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    std::function<void(const std::set<std::string>& keys)> onSaved = [](const std::set<std::string>&) {};
    std::function<void()> close = [] {};
    // Asks the desktop to switch accessibility on (the permissions tab's button).
    std::function<void()> requestTrust = [] {};

    SettingsTab tab() const { return tab_; }
    const std::optional<std::string>& providerPanel() const { return providerPanel_; }
    bool saved() const { return saved_; }
    void select(SettingsTab tab);
    // Saves the draft; after a success the window is asked to close half a second later.
    void save();

    // The page of a tab; tabs without a page of their own show their title.
    QWidget* tabPage(SettingsTab tab);

private:
    // Makes the bands anew, as a skin change asks.
    void build();
    QWidget* header();
    QLayout* sidebar();
    QWidget* about();
    QWidget* footer();
    void shortcuts();
    void buildSidebar();
    void showPage();
    void refreshFooter();
    void routed();

    InterfaceState& ui_;
    ModelsState& models_;
    SettingsState& settings_;
    const SharedData& shared_;
    ServiceLinks& links_;
    const RecordsState& records_;
    SettingsDraft& draft_;
    SettingsRoute& route_;
    PermissionsStatus* permissions_;
    SettingsTab tab_;
    std::optional<std::string> providerPanel_;
    bool saved_ = false;
    QWidget* content_ = nullptr;
    QVBoxLayout* items_ = nullptr;
    QWidget* pageHost_ = nullptr;
    DSLabel* savedLabel_ = nullptr;
    KitLabel* error_ = nullptr;
    DSButton* save_ = nullptr;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
