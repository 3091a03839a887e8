#pragma once

#include <QWidget>

#include <string>

#include "Kit/Style/DynColor.hpp"
#include "State/SettingsSubpage.hpp"

class QVBoxLayout;

namespace tolvex {

class InterfaceState;
class SettingsDraft;

// What every page of the settings area is built from: the interface role, the area's one draft and the way to open a
// subpage. A page keeps no state of its own: it lays its rows out afresh from the draft a turn after the draft or
// the interface language changes, so that the control whose write caused the change is not taken away under it.
class SPage : public QWidget {
    Q_OBJECT

public:
    SPage(InterfaceState& ui, SettingsDraft& draft, OpenSubpage open, QWidget* parent = nullptr);

protected:
    // Lays the page's rows out into `column`, top to bottom.
    virtual void build(QVBoxLayout* column) = 0;
    // The first layout; a subclass's constructor calls it once it is ready.
    void buildNow();
    // Lays the rows out again a turn later; several calls in one turn lay them out once.
    void scheduleBuild();

    // A row of the page: title and description (in the page's description colour) and the control on the right.
    QWidget* row(const std::string& titleKey, const std::string& descKey, QWidget* right) const;
    // A group of rows that cannot be used now: disabled and drawn faded, keeping the values it shows.
    static void setUsable(QWidget* group, bool usable);

    InterfaceState& ui_;
    SettingsDraft& draft_;
    OpenSubpage open_;

private:
    QWidget* body_ = nullptr;
    bool pending_ = false;
};

}  // namespace tolvex
