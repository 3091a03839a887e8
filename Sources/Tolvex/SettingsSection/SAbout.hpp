#pragma once

#include "SettingsSection/SPage.hpp"

namespace tolvex {

class AccountState;
class DataCard;
class ModelsState;
class ServiceLinks;
class SettingsState;
class UpdatesState;
struct AppServices;

// The about section: the name and version with the update check's state, a check by hand (or the download of a
// release found), the automatic check, the way to the notices and to the site's pages and contact, and what the
// app's data takes on disk. The automatic check takes effect at once: it is saved and taken into the draft's
// baseline, so it never counts as an unsaved edit.
class SAbout : public SPage {
    Q_OBJECT

public:
    // The models, services, links and account are the data card's, for its sizes and its erase.
    SAbout(InterfaceState& ui, SettingsState& settings, UpdatesState& updates, const ModelsState& models,
           const AppServices& services, ServiceLinks& links, AccountState& account, SettingsDraft& draft,
           OpenSubpage open, QWidget* parent = nullptr);

    // Whether updates are also checked for automatically, as the draft holds it: on unless a Boolean says off.
    static bool checksAutomatically(const SettingsDraft& draft);
    // What the header calls the app: the name and the version it was built as.
    static std::string versionTitle();

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* header() const;
    QWidget* updateButton() const;
    QWidget* autoGroup();
    QWidget* linksGroup() const;
    void setChecksAutomatically(bool on);

    SettingsState& settings_;
    UpdatesState& updates_;
    DataCard* data_;  // what was measured stays while the page is laid out again
};

}  // namespace tolvex
