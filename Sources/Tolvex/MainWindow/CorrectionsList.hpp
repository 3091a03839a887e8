#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "TextEngine/CorrectionList.hpp"

class QVBoxLayout;

namespace tolvex {

class AButton;
class AppState;
class CorrectDesk;

// One correction of the list: its title, its kind, and, while focused, the accept and skip buttons. A click
// anywhere else on the row reopens a decided correction and focuses it.
class CorrectionRow : public QAbstractButton {
    Q_OBJECT

public:
    CorrectionRow(AppState& state, CorrectDesk& desk, const Correction& correction, bool focused,
                  QWidget* parent = nullptr);

    bool focusedRow() const { return focused_; }
    // None unless focused.
    AButton* acceptButton() const { return accept_; }
    AButton* skipButton() const { return skip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool focused_;
    AButton* accept_ = nullptr;
    AButton* skip_ = nullptr;
};

// The correct page's list of corrections at the top of its right panel: the count with the accept-all chip, then
// one row per correction in text order, or a line saying why there are none. It follows the desk.
class CorrectionsList : public QWidget {
    Q_OBJECT

public:
    CorrectionsList(AppState& state, CorrectDesk& desk, QWidget* parent = nullptr);

    QWidget* acceptAllChip() const { return acceptAll_; }
    CorrectionRow* row(int id) const;
    std::string caption() const;
    // The line shown instead of rows; empty while there are rows.
    std::string emptyText() const;

private:
    void follow();

    AppState& state_;
    CorrectDesk& desk_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QWidget* acceptAll_ = nullptr;
};

}  // namespace tolvex
