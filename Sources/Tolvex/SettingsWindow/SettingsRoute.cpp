#include "SettingsWindow/SettingsRoute.hpp"

#include <utility>

namespace tolvex {

void SettingsRoute::go(SettingsTab tab, std::optional<std::string> panel) {
    if (tab != tab_) {
        tab_ = tab;
        Q_EMIT tabChanged();
    }
    if (panel != panel_) {
        panel_ = std::move(panel);
        Q_EMIT panelChanged();
    }
    ++count_;
    Q_EMIT countChanged();
}

}  // namespace tolvex
