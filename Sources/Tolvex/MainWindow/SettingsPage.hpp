#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Localization/UILanguage.hpp"
#include "State/SettingsSection.hpp"
#include "State/SettingsSubpage.hpp"

class QScrollArea;
class QVBoxLayout;

namespace tolvex {

class AccountState;
class AGroundFade;
class InterfaceState;
class SaveProblemStrip;
class PermissionsStatus;
class ServiceLinks;
class SettingsDraft;
class SettingsNav;
class SettingsState;
class WorkspaceRoute;

// The settings area of the main window: the settings sidebar, a header with the title and subtitle of what is
// shown, and a scrolling column with the section's page or a subpage one of the pages opened. The page owns the
// draft every section edits, which stores each change at once (a write that could not be stored is said above the
// column and tried again with the next one), and the permission record the sidebar and the permissions page show.
// The main window keeps one page while its route holds a section and hands it each new section, so that the draft,
// its withheld edits and the permission record survive a switch; an open subpage closes when another section is
// shown. The sections' pages take roles of the state the page does not use, so the window's wiring hands the page
// what builds them.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int headerWidth = 744;
    static constexpr int columnWidth = 680;

    // Builds the page of what `page` shows: its subpage, else its section; none shows the header alone. The built
    // page reaches the draft, the permission record and the subpages through `page`.
    using SectionBuilder = std::function<QWidget*(SettingsPage& page)>;

    SettingsPage(const InterfaceState& ui, SettingsState& settings, const ServiceLinks& links,
                 WorkspaceRoute& workspace, const AccountState& account, SectionBuilder sectionPage,
                 SettingsSection section, QWidget* parent = nullptr);

    SettingsSection section() const { return section_; }
    SettingsDraft& draft() const { return *draft_; }
    PermissionsStatus& permissions() const { return *permissions_; }
    void setSection(SettingsSection section);
    const std::optional<SettingsSubpage>& subpage() const { return sub_; }
    void openSubpage(const SettingsSubpage& sub);
    void closeSubpage();
    // What a request for the settings names besides its section: "words" opens the dictation terms; other names
    // (the models page's "local" among them) are left to the section's page, or ignored.
    void applyPanel(const std::optional<std::string>& panel);

    // Asks the desktop to switch accessibility on (the permissions page's button).
    std::function<void()> requestTrust = [] {};

    // The header's title and subtitle for what is shown.
    std::string title() const;
    std::string subtitle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void renewHeader();
    QWidget* header();
    void placeFade();

    const InterfaceState& ui_;
    SettingsState& settings_;
    const AccountState& account_;
    SectionBuilder sectionPage_;
    SettingsSection section_;
    std::optional<SettingsSubpage> sub_;
    // Where the keyboard was among the section's stops when a subpage opened: back there once it closes.
    std::optional<qsizetype> cameFrom_;
    UILanguage builtLanguage_ = UILanguage::en;  // the language the page was last laid out in
    SettingsDraft* draft_;
    PermissionsStatus* permissions_;
    SettingsNav* nav_;
    QVBoxLayout* body_;
    QWidget* failureHolder_;
    SaveProblemStrip* failure_ = nullptr;
    QWidget* header_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    AGroundFade* fade_ = nullptr;
};

}  // namespace tolvex
