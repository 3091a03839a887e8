/*
 * Checks how corrections to a text are shown: removed words struck through, replacements
 * highlighted, and plain text once a change is settled. The views are read back through their
 * QTextDocument, whose fragments expectRuns() compares with a list of expected runs. Further tests
 * click on a replacement to get its link, switch the appearance under a live view, and check the
 * rule that decides whether a space goes between a removed and an inserted text.
 */
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "Kit/Style/A.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

class Corrections : public test::KitFixture {};

// One run of the shown text as the document holds it.
struct Shown {
    std::string text;
    DynColor colour;
    bool struck = false;
    // When empty, the run must have no background brush at all, which is not the same as a
    // transparent one.
    std::optional<DynColor> background{};
    std::string link{};
};

// Used only in the failure message, to show the expected runs beside the actual ones when their
// numbers differ.
std::string describe(const std::vector<Shown>& runs) {
    std::string out;
    for (const auto& run : runs) out += "[" + run.text + (run.struck ? " struck" : "") + " " + run.link + "]";
    return out;
}

// The runs of the document, compared with the colours they should resolve to now.
void expectRuns(const KitText& view, const std::vector<Shown>& expected) {
    // Gathers the fragments of all blocks into one list. Qt joins neighbouring text of the same
    // format into one fragment, so the expected list must join such runs as well.
    std::vector<QTextFragment> fragments;
    for (auto block = view.document().begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) fragments.push_back(it.fragment());
    }
    std::string shown;
    for (const auto& fragment : fragments) shown += "[" + fragment.text().toStdString() + "]";
    // The loop below indexes both lists together, so a different count has to stop here. A fatal
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(fragments.size(), expected.size()) << shown << " vs " << describe(expected);
    // The expected colours are resolved for light aurora, so this helper fits only views shown in
    // that state.
    const auto colour = [](const DynColor& dyn) { return resolve(dyn, Appearance::light, Skin::aurora); };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto format = fragments[i].charFormat();
        EXPECT_EQ(fragments[i].text().toStdString(), expected[i].text) << i;
        EXPECT_EQ(format.foreground().color(), colour(expected[i].colour)) << i;
        EXPECT_EQ(format.fontStrikeOut(), expected[i].struck) << i;
        if (expected[i].background) {
            EXPECT_EQ(format.background().color(), colour(*expected[i].background)) << i;
        } else {
            EXPECT_EQ(format.background().style(), Qt::NoBrush) << i;
        }
        EXPECT_EQ(format.anchorHref().toStdString(), expected[i].link) << i;
        // Checked apart from the address, so that a run without a link is not marked as an anchor
        // either.
        EXPECT_EQ(format.isAnchor(), !expected[i].link.empty()) << i;
    }
}

using CorrectionList::Change;
using CorrectionList::Same;

// A pending change shows the removed text, then its replacement, and only the replacement carries
// a link, which ends in the id of the change. In the first case the two words would run together,
// so a plain space run is expected between them. No space is added before a comma or after "the ",
// and a pure removal has no replacement and so no link.
TEST_F(Corrections, PendingChangesShowBothSidesAndLinkTheReplacement) {
    struct Case {
        std::string name;
        std::vector<CorrectionList::Segment> segments;
        std::vector<Shown> runs;
    };
    const std::string link12 = "tolvex-fix://accept/12";
    const Case cases[] = {
        {"misspelt word",
         {Same{"Я "}, Change{12, "превет", "привет"}},
         {{"Я ", A::fg}, {"превет", A::dangerText, true}, {" ", A::fg}, {"привет", A::accent, false, A::sel, link12}}},
        {"word to comma",
         {Change{12, "and", ","}},
         {{"and", A::dangerText, true}, {",", A::accent, false, A::sel, link12}}},
        {"removed text ends in a space",
         {Change{12, "the ", "a"}},
         {{"the ", A::dangerText, true}, {"a", A::accent, false, A::sel, link12}}},
        {"pure insertion", {Change{12, "", "漢字"}}, {{"漢字", A::accent, false, A::sel, link12}}},
        {"pure removal", {Change{12, "🙂", ""}}, {{"🙂", A::dangerText, true}}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        CorrectionsText view(entry.segments, {}, {}, true);
        expectRuns(view, entry.runs);
    }
}

TEST_F(Corrections, AcceptedAndSkippedChangesReadAsPlainText) {
    const std::vector<CorrectionList::Segment> segments{Change{1, "Helo", "Hello"}, Same{" "},
                                                        Change{2, "wrld", "world"}, Same{" "}, Change{3, "teh", "the"}};
    // The two sets hold the accepted and the skipped ids. Change 3 is in both and shows "the", its
    // accepted text; change 2 is only skipped and keeps "wrld".
    CorrectionsText shown(segments, {1, 3}, {2, 3}, true);
    // Accepted wins over skipped; runs of one look are one fragment.
    expectRuns(shown, {{"Hello wrld the", A::fg}});
    // Changes hidden: the corrected text, but skipped changes keep the original.
    CorrectionsText hidden(segments, {}, {2}, false);
    EXPECT_EQ(hidden.document().toPlainText().toStdString(), "Hello wrld the");
}

TEST_F(Corrections, AClickOnAPendingReplacementReportsItsLink) {
    CorrectionsText view({Change{7, "wrong", "right"}}, {}, {}, true);
    view.resize(400, 60);
    view.show();
    QSignalSpy links(&view, &KitText::linkActivated);
    // The measured string includes the space that the view puts between the two words, so a point
    // 4 short of its end falls on the last letter of the replacement.
    const auto width = QFontMetrics(view.document().defaultFont()).horizontalAdvance("wrong right");
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(width - 4, 10));
    ASSERT_EQ(links.count(), 1);
    EXPECT_EQ(links.front().front().toString(), "tolvex-fix://accept/7");
    // This point is on the struck word at the start of the line, which has no link, so the count
    // must stay at 1.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(4, 10));
    EXPECT_EQ(links.count(), 1);
}

// Here the replacement gets the highlight but no link, unlike a pending change in CorrectionsText.
// An empty original counts as nothing to compare with, so the new text is plain and not one long
// insertion.
TEST_F(Corrections, CorrectedTextMarksTheWordDiff) {
    CorrectedText marked("I has a cat", "I have a cat", true);
    expectRuns(marked, {{"I ", A::fg},
                        {"has", A::dangerText, true},
                        {" ", A::fg},
                        {"have", A::accent, false, A::sel},
                        {" a cat", A::fg}});
    CorrectedText equal("Один и тот же", "Один и тот же", true);
    expectRuns(equal, {{"Один и тот же", A::fg}});
    CorrectedText noOriginal("", "Новый текст", true);
    expectRuns(noOriginal, {{"Новый текст", A::fg}});
    CorrectedText hidden("I has", "I have", false);
    expectRuns(hidden, {{"I have", A::fg}});
}

TEST_F(Corrections, TheRunsFollowTheAppearance) {
    // The view is built before the switch to dark, so its existing runs have to be coloured again.
    // The first fragment is the removed "a", hence the danger colour.
    CorrectionsText view({Change{1, "a", "b"}}, {}, {}, true);
    ThemeHub::shared().setAppearance(Appearance::dark);
    const auto dark = view.document().begin().begin().fragment().charFormat().foreground().color();
    EXPECT_EQ(dark, resolve(A::dangerText, Appearance::dark, Skin::aurora));
}

// The cases differ at the seam, the end of the removed text and the start of the inserted one. A
// space already there, a no-break space included, rules out another; so does punctuation such as «
// or an empty side. Ideographs and emoji count as words.
TEST(SpaceRule, BetweenAWordAndAWordOnly) {
    struct Case {
        const char* removed;
        const char* inserted;
        bool space;
    };
    const Case cases[] = {{"teh", "the", true}, {"teh", ",", false},    {"teh ", "the", false}, {"", "the", false},
                          {"teh", "", false},   {"teh", " the", false}, {"x", "«y»", false},    {"漢", "字", true},
                          {"🙂", "😀", true},  {"ж\u00A0", "и", false}};
    for (const auto& entry : cases) {
        EXPECT_EQ(spaceBetween(entry.removed, entry.inserted), entry.space) << entry.removed << "|" << entry.inserted;
    }
}

}  // namespace
}  // namespace tolvex
