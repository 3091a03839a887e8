#pragma once

#include <QObject>

#include <optional>
#include <string>

#include "State/SettingsTab.hpp"

namespace tolvex {

// Where an open settings window should go: a tab and, on the provider tab, a panel ("local": the local models).
// `count` grows with every request, so a view that watches it also follows a repeated one. Setting a value it
// already has tells nobody. Main thread only.
class SettingsRoute : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    SettingsTab tab() const { return tab_; }
    const std::optional<std::string>& panel() const { return panel_; }
    int count() const { return count_; }

    void go(SettingsTab tab, std::optional<std::string> panel);

Q_SIGNALS:
    void tabChanged();
    void panelChanged();
    void countChanged();

private:
    SettingsTab tab_ = SettingsTab::provider;
    std::optional<std::string> panel_;
    int count_ = 0;
};

}  // namespace tolvex
