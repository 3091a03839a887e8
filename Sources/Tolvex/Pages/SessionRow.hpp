#pragma once

#include <QAbstractButton>

#include <functional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

class KitContext;
class Localizer;
class RecordsState;

// One saved session in a list: its icon tile, title and a line of when, how long and which languages, then the
// caller's trailing controls, which keep their own clicks. A click anywhere else on the row opens it; so do Space and
// Return once the keyboard reaches it. Plain rows show a ground only under the pointer, filled ones always.
class SessionRow : public QAbstractButton {
    Q_OBJECT

public:
    struct Fields {
        InterpreterSessionSummary summary{};
        bool recorded = false;  // the callers show it in their trailing controls
        bool filled = false;
        std::string anchorName{};
        std::function<void()> open{};
        std::vector<QWidget*> trailing{};  // taken over by the row
    };

    SessionRow(const KitContext& ui, const RecordsState& records, Fields fields, QWidget* parent = nullptr);

    // The creation's day or time, the length and the languages, those that read, " · " apart.
    static std::string meta(const InterpreterSessionSummary& summary, const Localizer& t, const Clock& clock);

    const InterpreterSessionSummary& summary() const { return summary_; }
    bool isHovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    InterpreterSessionSummary summary_;
    bool filled_;
    bool hovered_ = false;
};

}  // namespace tolvex
