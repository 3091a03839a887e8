#pragma once

#include <QWidget>

#include <optional>

#include "ModelFiles/LocalCapacity.hpp"

namespace tolvex {

class AppState;
class FirstThatFits;

// The offer to move strained local work to the cloud, under a window's content: what strains, by how much, and the
// three answers. It shows only while the app state has an offer due and takes no room otherwise; it follows the
// settings, the strain and the interface language. One row when it fits, else the words over the indented buttons.
class CapacityOfferStrip : public QWidget {
    Q_OBJECT

public:
    explicit CapacityOfferStrip(AppState& state, QWidget* parent = nullptr);

    // The strain on offer; none while hidden.
    const std::optional<CapacityStrain>& offered() const { return offered_; }
    // The row and the column, the one that fits on show; null while nothing is offered.
    FirstThatFits* arrangements() const { return arrangements_; }

    // The words' column never narrows below this; the strip's sides and ends around the content.
    static constexpr int wordsMinimum = 260;
    static constexpr int sidePadding = 12;
    static constexpr int endPadding = 8;
    static constexpr int buttonsIndent = 20;

Q_SIGNALS:
    // Shown, hidden or rebuilt.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(bool anew);
    QWidget* arrangement(bool row, const CapacityStrain& strain);
    QWidget* words(const CapacityStrain& strain);
    QWidget* buttons();

    AppState& state_;
    std::optional<CapacityStrain> offered_;
    FirstThatFits* arrangements_ = nullptr;
};

}  // namespace tolvex
