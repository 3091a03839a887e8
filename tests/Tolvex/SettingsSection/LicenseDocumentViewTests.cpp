/*
 * Draws license notices into text documents and checks indents, columns, links, headings and
 * colours as well as the view's search. Layout tests use a helper that prepares the text, renders
 * it at a fixed width and measures positions in the laid-out document. View tests build the real
 * widget, show it and run pending events, then search, move between hits, switch the appearance or
 * scroll. Drawing and searching depend on one another, because a hit has to select exactly the
 * characters that were drawn.
 */
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "SettingsSection/LicenseDocumentView.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex {
namespace {

// Three different colours, so that a check can tell which role a piece of text was drawn in.
const LicenseDocumentView::Colours colours{
    .text = QColor(10, 20, 30), .secondary = QColor(120, 130, 140), .link = QColor(0, 90, 200)};
constexpr double width = 640;

// A notices text drawn into a document laid out `width` wide.
class Rendered {
public:
    explicit Rendered(std::string_view text) : prepared_(LicenseDocumentView::prepare(text)) {
        // Without the margin, positions count from the document's left edge, and the tests can
        // compare them with bare indents such as 42.
        document_.setDocumentMargin(0);
        LicenseDocumentView::render(document_, prepared_.blocks, colours);
        document_.setTextWidth(width);
        document_.documentLayout()->documentSize();  // lays everything out
    }

    QTextDocument& document() { return document_; }
    const LicenseDocumentView::Prepared& prepared() const { return prepared_; }

    // The block that holds `text`.
    QTextBlock block(const QString& text) {
        for (QTextBlock each = document_.begin(); each.isValid(); each = each.next()) {
            if (each.text().contains(text)) return each;
        }
        ADD_FAILURE() << "no block holds " << text.toStdString();
        return {};
    }

    // Where the character at `offset` of the block starts, from the document's left edge.
    double xOf(const QTextBlock& block, int offset) {
        const QTextLayout* layout = block.layout();
        // The offset counts within the block and may lie on a wrapped line, so the line is looked
        // up first. The block's own position is added because a line measures from its block.
        const QTextLine line = layout->lineForTextPosition(offset);
        return layout->position().x() + line.cursorToX(offset);
    }

    QTextCharFormat formatAt(const QTextBlock& block, int offset) {
        QTextCursor cursor(block);
        // A cursor reports the format of the character before it, so it is placed one past the
        // offset asked about.
        cursor.setPosition(block.position() + offset + 1);
        return cursor.charFormat();
    }

private:
    LicenseDocumentView::Prepared prepared_;
    QTextDocument document_;
};

TEST(LicenseDocumentView, IndentsParagraphsByTheirLeadingBlanks) {
    // Four blanks give 4 x 3.5 = 14. Twenty would give 70, but the expected indent is 42, as for
    // twelve blanks. The line is long on purpose: a short one after twenty blanks is drawn
    // centred, as a later test shows.
    Rendered rendered(std::string(20, ' ') + std::string(70, 'p') + "\n\n    four blanks in");
    EXPECT_DOUBLE_EQ(rendered.block("ppp").blockFormat().leftMargin(), 42);
    EXPECT_DOUBLE_EQ(rendered.xOf(rendered.block("ppp"), 0), 42);
    EXPECT_DOUBLE_EQ(rendered.xOf(rendered.block("four"), 0), 14);
}

// The column depends on the marker's length: "•", "a)" and "7." have one or two characters and get
// 20, while "(a)", "12." and "1.2." have three or more and get 30. For "  (a)" the text starts at
// 7 + 30 = 37.
TEST(LicenseDocumentView, SetsItemTextInAColumnAfterItsMarker) {
    struct Case {
        const char* line;
        QString text;
        double indent;  // P: the item's leading blanks at 3.5 points each
        double column;
    };
    const std::vector<Case> cases{
        {"1.2. numbered", "numbered", 0, 30}, {"  (a) lettered in parentheses", "in parentheses", 7, 30},
        {"• bulleted", "bulleted", 0, 20},    {"    a) lettered", "lettered", 14, 20},
        {"7. one digit", "one digit", 0, 20}, {"12. two digits", "two digits", 0, 30},
    };
    for (const Case& test : cases) {
        Rendered rendered(test.line);
        const QTextBlock block = rendered.block(test.text);
        // Marker and text are parted by a tab in the drawn block, so the text starts one character
        // after it. The marker has to come first, hence a position above 0.
        const int tab = static_cast<int>(block.text().indexOf(u'\t'));
        ASSERT_GT(tab, 0) << test.line;
        EXPECT_DOUBLE_EQ(rendered.xOf(block, 0), test.indent) << test.line;
        EXPECT_NEAR(rendered.xOf(block, tab + 1), test.indent + test.column, 0.5) << test.line;
        EXPECT_EQ(rendered.formatAt(block, 0).foreground().color(), colours.secondary) << test.line;
        EXPECT_EQ(rendered.formatAt(block, tab + 1).foreground().color(), colours.text) << test.line;
    }
}

TEST(LicenseDocumentView, WrapsItemsUnderTheirText) {
    // The words of 30, 60 and 60 letters do not fit one line of 640, so the item has to wrap. Two
    // blanks and a bullet then put the next line at 7 + 20 = 27.
    Rendered rendered("  • " + std::string(30, 'w') + " " + std::string(60, 'w') + " " + std::string(60, 'w'));
    const QTextBlock block = rendered.block("www");
    ASSERT_GT(block.layout()->lineCount(), 1);
    const QTextLine second = block.layout()->lineAt(1);
    EXPECT_NEAR(block.layout()->position().x() + second.x(), 7 + 20, 0.5);
}

TEST(LicenseDocumentView, KeepsABlockOneParagraphAndLinksOnlyWebAddresses) {
    Rendered rendered(
        "  • libcurl — curl\n    https://curl.se/docs/copyright.html\n\nWrite to mailto:a@b.org or "
        "http://x.org/a.");
    const QTextBlock item = rendered.block("libcurl");
    // The second source line stays in the same paragraph: U+2028 breaks the line, and the four
    // blanks that led it are gone.
    EXPECT_EQ(item.text(), QString::fromUtf8("•\tlibcurl — curl\u2028https://curl.se/docs/copyright.html"));
    const int address = static_cast<int>(item.text().indexOf("https"));
    const QTextCharFormat link = rendered.formatAt(item, address + 2);
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "https://curl.se/docs/copyright.html");
    EXPECT_EQ(link.foreground().color(), colours.link);
    // Three characters back is still inside the word before the line break, so the link has not
    // spread to the left.
    EXPECT_FALSE(rendered.formatAt(item, address - 3).isAnchor());

    const QTextBlock paragraph = rendered.block("mailto");
    EXPECT_FALSE(rendered.formatAt(paragraph, static_cast<int>(paragraph.text().indexOf("mailto")) + 2).isAnchor());
    const QTextCharFormat plainLink =
        rendered.formatAt(paragraph, static_cast<int>(paragraph.text().indexOf("http:")) + 2);
    EXPECT_EQ(plainLink.anchorHref(), "http://x.org/a");
    // The last character is the full stop that ends the sentence. It belongs neither to the
    // address nor to the link.
    EXPECT_FALSE(rendered.formatAt(paragraph, static_cast<int>(paragraph.text().size()) - 1).isAnchor());
}

TEST(LicenseDocumentView, DrawsHeadingsAndCentredLines) {
    // The line under a heading sets its level: "=", "-" and "·" give three kinds, and the last two
    // differ here in their top margin, 22 against 18.
    Rendered rendered("TITLE\n=====\n\nPart\n----\n\nGroup\n·····\n\n" + std::string(20, ' ') + "Centred head");
    EXPECT_EQ(rendered.formatAt(rendered.block("TITLE"), 0).font().pixelSize(), 17);
    EXPECT_EQ(rendered.formatAt(rendered.block("TITLE"), 0).font().weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(rendered.block("Part").blockFormat().topMargin(), 22);
    EXPECT_DOUBLE_EQ(rendered.block("Group").blockFormat().topMargin(), 18);
    const QTextBlock centred = rendered.block("Centred");
    // The alignment may carry vertical flags too, so the mask leaves just the horizontal part to
    // compare.
    EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(rendered.formatAt(centred, 0).foreground().color(), colours.secondary);
}

TEST(LicenseDocumentView, DrawsTheTextItFindsIn) {
    Rendered rendered("TOLVEX\n======\n\n  • Café — MIT 😀\n    https://x.org\n\n" + std::string(20, ' ') +
                      "Centred\n\nplain text");
    QString drawn = rendered.document().toRawText();
    // Raw text parts paragraphs with U+2029, where the prepared text has a line break. Line
    // separators inside a paragraph are left alone, so they have to match as they are.
    drawn.replace(QChar::ParagraphSeparator, u'\n');
    EXPECT_EQ(drawn.toStdString(), rendered.prepared().plain);
}

TEST(LicenseDocumentView, DrawsAnEmptyTextAsAnEmptyView) {
    EXPECT_TRUE(LicenseDocumentView::prepare("").blocks.empty());
    LicenseDocumentView view(LicenseDocumentView::prepare(""), [](const std::string&) {});
    view.resize(300, 200);
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(view.document()->isEmpty());
    view.setFind("anything");
    EXPECT_FALSE(view.textCursor().hasSelection());
}

// The emoji takes two UTF-16 units and comes before the phrases, so a hit counted in code points
// or bytes would select the wrong characters. "Straße" grows by one letter when folded to
// "strasse".
const std::string findText =
    "Part 1 😀 — the ÅNGSTRÖM unit.\n\nThe GNU General Public License, Straße.\n\n"
    "Again the GNU General Public License.";

TEST(LicenseDocumentView, FindsAPhraseOnceCaseAndAccentsAside) {
    LicenseDocumentView view(LicenseDocumentView::prepare(findText), [](const std::string&) {});
    view.resize(500, 300);
    view.show();
    QApplication::processEvents();
    const auto selected = [&] { return view.textCursor().selectedText().toStdString(); };

    view.setFind("gnu general");
    EXPECT_EQ(selected(), "GNU General");
    // The phrase occurs twice, and the hit has to be the one before "Again".
    EXPECT_LT(view.textCursor().selectionStart(), view.document()->toPlainText().indexOf("Again"));
    view.setFind("angstrom");
    EXPECT_EQ(selected(), "ÅNGSTRÖM");
    view.setFind("STRASSE");
    EXPECT_EQ(selected(), "Straße");

    // The phrase acted upon again, one character, or a phrase not found: the selection stays.
    QTextCursor elsewhere(view.document());
    elsewhere.setPosition(0);
    elsewhere.setPosition(4, QTextCursor::KeepAnchor);
    view.setTextCursor(elsewhere);
    // The same phrase once more must not search again: "Part", selected by hand, stays selected.
    view.setFind("STRASSE");
    EXPECT_EQ(selected(), "Part");
    view.setFind("t");
    EXPECT_EQ(selected(), "Part");
    view.setFind("nowhere");
    EXPECT_EQ(selected(), "Part");
    view.setFind("");
    EXPECT_EQ(selected(), "Part");
    // Clearing the phrase empties what the view remembers but leaves the selection alone.
    EXPECT_EQ(view.found(), "");
}

TEST(LicenseDocumentView, CountsEveryOccurrenceAndMovesThroughThemRoundAndRound) {
    LicenseDocumentView view(LicenseDocumentView::prepare(findText), [](const std::string&) {});
    view.resize(500, 300);
    view.show();
    QApplication::processEvents();
    const QString plain = view.document()->toPlainText();
    // Positions in the plain text, which the tests compare directly with the start of the
    // selection.
    const int first = plain.indexOf("GNU General");
    const int second = plain.indexOf("GNU General", first + 1);
    int signals = 0;
    QObject::connect(&view, &LicenseDocumentView::hitsChanged, [&] { ++signals; });
    const auto at = [&] { return view.textCursor().selectionStart(); };

    view.setFind("gnu general");
    EXPECT_EQ(view.hitCount(), 2u);
    EXPECT_EQ(view.currentHit(), 0u);
    EXPECT_EQ(at(), first);
    view.findNext();
    EXPECT_EQ(view.currentHit(), 1u);
    EXPECT_EQ(at(), second);
    EXPECT_EQ(view.textCursor().selectedText().toStdString(), "GNU General");
    // At the last hit the next one is the first again, and going back from the first leads to the
    // last.
    view.findNext();
    EXPECT_EQ(at(), first);
    view.findPrevious();
    EXPECT_EQ(at(), second);
    // One signal for the search and one for each of the three moves.
    EXPECT_EQ(signals, 4);

    // Folding may change a length: each occurrence still selects its own characters.
    view.setFind("ss");
    EXPECT_EQ(view.hitCount(), 1u);
    EXPECT_EQ(view.textCursor().selectedText().toStdString(), "ß");
    // Too short or not there: nothing counted, nothing to move to, the selection stays.
    for (const std::string phrase : {"g", "nowhere"}) {
        view.setFind(phrase);
        EXPECT_EQ(view.hitCount(), 0u);
        EXPECT_EQ(view.currentHit(), std::nullopt);
        // With no hits both moves have to do nothing, and not wrap around an empty list.
        view.findNext();
        view.findPrevious();
        EXPECT_EQ(view.textCursor().selectedText().toStdString(), "ß");
    }
}

TEST(LicenseDocumentView, TakesTheColoursOfAnotherAppearance) {
    // Fixed to light first, so the result does not depend on the system's appearance.
    ThemeHub::shared().setAppearance(Appearance::light);
    LicenseDocumentView view(LicenseDocumentView::prepare(findText), [](const std::string&) {});
    view.resize(500, 300);
    view.show();
    QApplication::processEvents();
    view.setFind("gnu general");
    const auto colourAt = [&](const QString& text) {
        QTextCursor at(view.document());
        // One past the character's position, because the cursor gives the format of the character
        // before it.
        at.setPosition(static_cast<int>(view.document()->toPlainText().indexOf(text)) + 1);
        return at.charFormat().foreground().color();
    };
    EXPECT_EQ(colourAt("Again"), kit::resolve(A::fg, &view));
    const QColor light = colourAt("Again");
    ThemeHub::shared().setAppearance(Appearance::dark);
    QApplication::processEvents();
    EXPECT_NE(colourAt("Again"), light);
    EXPECT_EQ(colourAt("Again"), kit::resolve(A::fg, &view));
    // The colours change without losing the found phrase, so recolouring has to keep the selection
    // or put it back.
    EXPECT_EQ(view.textCursor().selectedText().toStdString(), "GNU General");
    // The hub is shared by the whole process, so the forced appearance is taken back before other
    // tests run.
    ThemeHub::shared().followSystem();
}

TEST(LicenseDocumentView, OpensClickedAddresses) {
    std::vector<std::string> opened;
    LicenseDocumentView view(LicenseDocumentView::prepare("See https://curl.se for it."),
                             [&](const std::string& url) { opened.push_back(url); });
    // Emits the signal itself and does no clicking, so this covers the way from the signal to the
    // callback.
    Q_EMIT view.anchorClicked(QUrl("https://curl.se"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://curl.se"});
}

TEST(LicenseDocumentView, SnapshotOpensAtItsText) {
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Paragraph " + std::to_string(i) + ".\n\n";
    text += "The marked place.\n\n";
    // The paragraphs after the mark matter as much as those before it: without enough text below,
    // the view could not scroll far enough to bring the mark to its top.
    for (int i = 0; i < 80; ++i) text += "More " + std::to_string(i) + ".\n\n";
    // In place before the view is made and kept until the test ends, when it goes after the view.
    const test::ScopedDebugEnvironment environment({{"TOLVEX_SNAPSHOT_LICENSE_FIND", "marked place"}});
    LicenseDocumentView view(LicenseDocumentView::prepare(text), [](const std::string&) {});
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();
    // At another width the text wraps anew: the view still opens at it.
    view.resize(300, 240);
    QTextCursor place(view.document()->find("The marked place"));
    // Drops the selection made by find() and keeps its start, so the rectangle measured below is
    // that of the first character.
    place.setPosition(place.selectionStart());
    // Scrolling may take several rounds of events after the resize. The loop ends when the mark is
    // within 2 pixels of the top, or after 1,000 turns, and then the checks below decide.
    for (int turn = 0; turn < 1000 && std::abs(view.cursorRect(place).top()) > 2; ++turn) QApplication::processEvents();
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    EXPECT_NEAR(view.cursorRect(place).top(), 0, 2);
}

}  // namespace
}  // namespace tolvex
