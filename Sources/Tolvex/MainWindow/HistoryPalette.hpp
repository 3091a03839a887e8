#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/NewestWork.hpp"
#include "Kit/Style/SoftShadowTile.hpp"
#include "PageKit/HistorySearch.hpp"
#include "PageKit/MarkedText.hpp"

class QLineEdit;
class QAbstractButton;
class QScrollArea;

namespace tolvex {

class AChip;
class DSLink;
class HistoryPaletteResults;
class InterfaceState;
class KitLabel;
class RecordsState;
class SessionListLoad;
class SettingsState;
class WorkspaceRoute;

// The history search over the whole main window: a dimmed backdrop and, near the top of the work area, a panel with
// the query field, the kind filters with their counts, the hits in groups and a footer of key hints. It holds the
// keys while it is open (arrows move the selection, Return opens, Escape closes); every way out clears the route's
// `paletteOpen`. Made anew at each opening, so each starts empty. The search runs off the main thread, however long
// the history's texts and however many the sessions: the hits of the newest query replace the ones shown when they
// land, and a keystroke only starts it.
class HistoryPalette : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 640;
    static constexpr int resultsHeight = 440;
    static constexpr int shownOfAKind = 6;

    HistoryPalette(const InterfaceState& ui, const SettingsState& settings, const RecordsState& records,
                   WorkspaceRoute& workspace, QWidget* parent = nullptr);

    // Where the panel's left edge goes in a window `width` wide: centred right of the 232-point sidebar, never nearer
    // than 16 to the window's left edge.
    static double centredInWorkArea(double width);

    // The panel's rectangle.
    QRect card() const;
    QLineEdit* queryField() const { return query_; }
    const std::string& kind() const { return kind_; }
    int selected() const { return selected_; }
    // The hits listed now, in order.
    const std::vector<HistoryHit>& hits() const { return flat_; }
    // The read of the saved sessions the hits draw on.
    const SessionListLoad& load() const { return *sessions_; }
    // Whether the hits of the query, filter and history of now are still to land.
    bool searching() const { return search_.running(); }
    // How often the panel's card was drawn rather than copied since the palette was made.
    int cardDrawingsForTesting() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeTexts();
    void search();
    void refresh();
    void choose(const std::string& kind);
    void select(int index);
    void openHit(std::size_t index);
    void close();
    void place();
    QSize panelHint() const;
    bool handleKey(int key);

    const InterfaceState& ui_;
    const SettingsState& settings_;
    const RecordsState& records_;
    WorkspaceRoute& workspace_;
    std::string kind_ = "all";
    int selected_ = 0;
    std::vector<HistoryHit> flat_;
    QWidget* panel_;
    kit::SoftShadowTile shadow_;  // the panel's, painted at every change of the results
    QLineEdit* query_;
    KitLabel* found_;
    QWidget* chips_;
    std::vector<AChip*> filterChips_;  // in the order of the filters
    QScrollArea* scroll_;
    HistoryPaletteResults* results_;
    DSLink* setUp_;
    KitLabel* pickHint_;
    KitLabel* openHint_;
    KitLabel* onlyHere_;
    KitLabel* closeHint_;
    SessionListLoad* sessions_ = nullptr;
    std::shared_ptr<const std::vector<InterpreterSessionSummary>> sessionList_ =
        std::make_shared<const std::vector<InterpreterSessionSummary>>();
    // What a search found: its matches, and its hits' titles fitted to the rows off the main thread.
    struct Found {
        HistorySearch::Matches matches;
        std::map<std::string, MarkedText::Fit> fits;
    };

    std::optional<HistorySearch::Matches> matches_;  // none until the first search landed
    std::map<std::string, MarkedText::Fit> fits_;
    NewestWork<Found> search_;
};

}  // namespace tolvex
