#pragma once

#include <QColor>
#include <QTextBrowser>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Notices/LicenseBlocks.hpp"
#include "Text/FoldedText.hpp"

class QTextDocument;

namespace tolvex {

// The notices text drawn as styled, selectable, read-only text: headings, indented paragraphs, list items with their
// markers in a column, centred lines, and web addresses as links. It can find a phrase, case and accents aside. The
// document is drawn once (again only in another theme's colours); finding only moves the selection. Main thread, apart
// from `prepare`.
class LicenseDocumentView : public QTextBrowser {
    Q_OBJECT

public:
    // What the view shows of a notices text, worked out on any thread: its blocks, the text they are drawn as (a
    // line feed between blocks, U+2028 where a block breaks its line) and that text folded for finding.
    struct Prepared {
        std::vector<LicenseBlock> blocks;
        std::string plain;
        text::FoldedText folded{""};
    };
    static Prepared prepare(std::string_view document);

    struct Colours {
        QColor text;
        QColor secondary;  // list markers and centred lines
        QColor link;
    };
    // Draws the blocks into the empty document with QTextCursor and block formats; its text is Prepared's `plain`.
    static void render(QTextDocument& into, const std::vector<LicenseBlock>& blocks, const Colours& colours);

    // A clicked link's address goes to `openLink`.
    LicenseDocumentView(Prepared prepared, std::function<void(const std::string& url)> openLink,
                        QWidget* parent = nullptr);

    // Selects and shows the first occurrence of a phrase of two characters or more, case and accents aside, and
    // counts them all. The phrase last acted upon again changes nothing; a shorter one or one not found leaves the
    // selection where it was, with no occurrences.
    void setFind(const std::string& phrase);
    const std::string& found() const { return found_; }
    // The occurrences of the phrase, and the one selected (from 0); none while there are none.
    std::size_t hitCount() const { return hits_.size(); }
    std::optional<std::size_t> currentHit() const;
    // Selects and shows the next occurrence, after the last the first again; previous goes the other way.
    void findNext();
    void findPrevious();

Q_SIGNALS:
    // The occurrences or the one selected changed.
    void hitsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Draws the document in the theme's colours, keeping the selection and the scroll position.
    void redraw();
    void scrollToSnapshotText();
    void showHit(std::size_t index);

    Prepared prepared_;
    std::string found_;
    std::vector<text::FoldedText::Range> hits_;
    std::size_t current_ = 0;
    // The text that TOLVEX_SNAPSHOT_LICENSE_FIND asks the view to show at its top, at every width it takes.
    std::string snapshotFind_;
};

}  // namespace tolvex
