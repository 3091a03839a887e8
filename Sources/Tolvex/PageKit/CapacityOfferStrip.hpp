#pragma once

#include <QWidget>

#include <array>
#include <optional>

#include "ModelFiles/LocalCapacity.hpp"

namespace tolvex {

class AccountState;
class Clock;
class DSButton;
class FirstThatFits;
class InterfaceState;
class KitLabel;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The offer to move strained local work to the cloud, under a window's content: what strains, by how much, and the
// three answers. It shows only while an offer is due and takes no room otherwise; it follows the
// settings, the strain and the interface language in place, so a button under the pointer stays where it is. One
// row when it fits, else the words over the indented buttons.
class CapacityOfferStrip : public QWidget {
    Q_OBJECT

public:
    // `clock` dates the snooze; the workspace, the links and the account start the sign-in the cloud may need first.
    CapacityOfferStrip(const InterfaceState& ui, SettingsState& settings, ModelsState& models, Clock& clock,
                       WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                       QWidget* parent = nullptr);

    // The strain on offer; none while hidden.
    const std::optional<CapacityStrain>& offered() const { return offered_; }
    // The row and the column, the one that fits on show.
    FirstThatFits* arrangements() const { return arrangements_; }

    // The words' column never narrows below this; the strip's sides and ends around the content.
    static constexpr int wordsMinimum = 260;
    static constexpr int sidePadding = 12;
    static constexpr int endPadding = 8;
    static constexpr int buttonsIndent = 20;

Q_SIGNALS:
    // Shown or hidden.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What one arrangement shows, filled anew for each offer.
    struct Parts {
        QWidget* memorySymbol;
        QWidget* gaugeSymbol;
        KitLabel* title;
        KitLabel* body;
        std::array<DSButton*, 3> buttons;
    };

    void refresh();
    void fill(const Parts& parts, const CapacityStrain& strain);
    QWidget* arrangement(bool row, Parts& parts);
    QWidget* words(Parts& parts);
    QWidget* buttons(Parts& parts);

    const InterfaceState& ui_;
    SettingsState& settings_;
    ModelsState& models_;
    Clock& clock_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    std::optional<CapacityStrain> offered_;
    FirstThatFits* arrangements_;
    QWidget* column_ = nullptr;
    std::array<Parts, 2> parts_{};
};

}  // namespace tolvex
