#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Style/DynColor.hpp"
#include "TextEngine/CorrectionList.hpp"

class QVBoxLayout;

namespace tolvex {

class AButton;
class CorrectDesk;
class KitContext;
class Localizer;

// One correction of the list: its title, its kind, and, while focused, the accept and skip buttons. A click
// anywhere else on the row reopens a decided correction and focuses it. A wording too long for the row's two lines
// is cut there, so a row costs the same for any length of change.
class CorrectionRow : public QAbstractButton {
    Q_OBJECT

public:
    // What the row shows of its correction's state.
    struct Look {
        bool focused = false;
        bool decided = false;
        bool skipped = false;
        bool operator==(const Look&) const = default;
    };

    // One piece of a row's title, in its colour.
    struct TitleRun {
        std::string text;
        DynColor colour;
        bool struck = false;
    };
    // The title of a row that only adds punctuation marks.
    static std::string markTitle(const Localizer& t, const std::string& marks, const std::string& next);
    // The title of a row, in pieces by colour.
    static std::vector<TitleRun> rowTitle(const Localizer& t, const Correction& correction, bool skippedRow);

    CorrectionRow(const KitContext& kit, CorrectDesk& desk, const Correction& correction, Look look,
                  QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    // Shows the row in another look; its inside is made anew, the row itself stays in its place.
    void setLook(Look look);
    bool focusedRow() const { return look_.focused; }
    // None unless focused.
    AButton* acceptButton() const { return accept_; }
    AButton* skipButton() const { return skip_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void make();

    const KitContext& kit_;
    CorrectDesk& desk_;
    Correction correction_;
    Look look_;
    QWidget* inside_ = nullptr;
    AButton* accept_ = nullptr;
    AButton* skip_ = nullptr;
};

// The correct page's list of corrections at the top of its right panel: the count with the accept-all chip, then
// one row per correction in text order, or a line saying why there are none. A long list shows its first rows (and
// always the focused one) with a button that shows more. It follows the desk: rows are made a batch per turn of the
// event loop, and a decision changes only the rows whose look it changes.
class CorrectionsList : public QWidget {
    Q_OBJECT

public:
    // Rows shown at first, and how many more each press of the button shows.
    static constexpr std::size_t rowsAPage = 20;
    static constexpr std::size_t rowsPerTurn = 5;

    CorrectionsList(const KitContext& kit, CorrectDesk& desk, QWidget* parent = nullptr);

    QWidget* acceptAllChip() const { return acceptAll_; }
    // None while the row is still to be made.
    CorrectionRow* row(int id) const;
    // How many rows are made so far.
    std::size_t rowsMade() const { return rows_.size(); }
    // The button that shows more rows; none while every row is shown or still being made.
    QAbstractButton* moreButton() const { return more_; }
    std::string caption() const;
    // The line shown instead of rows; empty while there are rows.
    std::string emptyText() const;

private:
    void follow();
    void makeBody();
    void makeMoreRows();
    // At least `count` rows, the first batch of them now.
    void want(std::size_t count);
    std::size_t reaching(std::size_t wanted) const;
    CorrectionRow::Look lookOf(const Correction& correction, std::optional<int> focused) const;

    const KitContext& kit_;
    CorrectDesk& desk_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    QVBoxLayout* lines_ = nullptr;
    QVBoxLayout* rowLines_ = nullptr;
    QWidget* acceptAll_ = nullptr;
    QAbstractButton* more_ = nullptr;
    std::size_t wanted_ = 0;          // rows to show
    std::vector<Correction> listed_;  // what the body is of
    std::string emptyShown_;
    std::vector<CorrectionRow*> rows_;
    int generation_ = 0;  // of the body, so that a batch for an older one makes nothing
};

}  // namespace tolvex
