#pragma once

#include <optional>

class QVBoxLayout;
class QWidget;

namespace tolvex {

class PageHeader;
class RightPanel;

// The frame that the translate and correct pages share: down the page, its header and the accessibility banners
// over a row that holds the page's content column and, at the row's end while the route shows it, the right panel.
// The column's parts go into `stack`, 24 points in from its edges (4 at the top) and 16 apart. Main thread only.
struct DeskPageFrame {
    QWidget* row;
    QVBoxLayout* stack;

    // Lays `page` out so. A column of `maxWidth` stands centred in the width the panel leaves; one without takes
    // all of it.
    static DeskPageFrame build(QWidget& page, QWidget* header, QWidget* banners, std::optional<int> maxWidth);
    // Puts `made` in the place of `header` on `page`. The old header goes later: its chip's click may have led here.
    static void replaceHeader(QWidget& page, PageHeader*& header, PageHeader* made);
    // Takes the right panel away and forgets it. It goes later: the click that changed what it shows may still be
    // running in one of its rows.
    static void dropPanel(RightPanel*& panel);
};

}  // namespace tolvex
