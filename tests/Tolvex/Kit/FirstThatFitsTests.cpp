/*
 * Checks a container that is given several forms of the same content, in order of preference, and
 * shows the first whose ideal width fits its own. Forms of fixed size make the expected choice
 * plain arithmetic. The tests resize the container, directly or through a row's layout, and read
 * which form is shown, where it stands and which control has the keyboard.
 */
#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "Kit/Base/FirstThatFits.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

// A form of a fixed ideal size.
class Form : public QWidget {
public:
    Form(int width, int height) : size_(width, height) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

TEST(FirstThatFits, ShowsTheFirstFormThatFitsTheWidth) {
    struct Case {
        int width;
        int shown;  // index of the form on show
    };
    // An exact fit counts, so 120 keeps the first form and 119 drops it. At 10 no form fits and
    // the last one is shown all the same.
    for (const Case& entry : std::vector<Case>{{200, 0}, {120, 0}, {119, 1}, {60, 1}, {59, 2}, {10, 2}}) {
        FirstThatFits fits;
        std::vector<Form*> forms{new Form(120, 28), new Form(60, 28), new Form(28, 28)};
        for (Form* form : forms) fits.addForm(form);
        // 40 less a form of 28 leaves 12, so y is 6. At a width of 10 the last form is cut down to
        // 10.
        fits.resize(entry.width, 40);
        fits.show();
        EXPECT_EQ(fits.shown(), forms[entry.shown]) << entry.width;
        for (std::size_t i = 0; i < forms.size(); ++i)
            EXPECT_EQ(forms[i]->isHidden(), int(i) != entry.shown) << entry.width << " form " << i;
        // At its own size, centred across the height.
        EXPECT_EQ(fits.shown()->geometry(),
                  QRect(0, 6, std::min(forms[entry.shown]->sizeHint().width(), entry.width), 28));
    }
}

TEST(FirstThatFits, AsksForTheWidestFormAndShrinksToTheNarrowest) {
    FirstThatFits fits;
    fits.addForm(new Form(120, 28));
    fits.addForm(new Form(28, 30));
    EXPECT_EQ(fits.sizeHint(), QSize(120, 30));
    // The width can shrink to the narrowest form, but the height stays that of the tallest, 30.
    EXPECT_EQ(fits.minimumSizeHint(), QSize(28, 30));

    // In a row, what is left after a fixed neighbour picks the form.
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* neighbour = new Form(100, 28);
    // Fixed at 100, the neighbour leaves 200 of a row of 300, enough for the wide form, and 100 of
    // a row of 200, enough only for the narrow one.
    neighbour->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(neighbour);
    auto* forms = new FirstThatFits;
    auto* wide = new Form(120, 28);
    auto* narrow = new Form(28, 28);
    forms->addForm(wide);
    forms->addForm(narrow);
    layout->addWidget(forms);
    for (const auto& [width, shown] :
         {std::pair{300, static_cast<QWidget*>(wide)}, std::pair{200, static_cast<QWidget*>(narrow)}}) {
        row.resize(width, 40);
        row.show();
        // Lays the row out at once instead of waiting for the event loop.
        layout->activate();
        EXPECT_EQ(forms->shown(), shown) << width;
    }
}

// A control of the form going away that has the keyboard hands it to the control of the same anchor in the form
// shown, both ways.
TEST(FirstThatFits, TheKeyboardStaysOnTheSameControlWhenTheFormChanges) {
    QWidget window;
    auto* fits = new FirstThatFits(&window);
    // Makes a form with one focusable control per anchor, the anchor being its object name, and
    // returns them in the order given.
    const auto form = [&](int width, std::vector<const char*> anchors) {
        auto* made = new Form(width, 28);
        auto* row = new QHBoxLayout(made);
        std::vector<QWidget*> controls;
        for (const char* anchor : anchors) {
            auto* control = new QWidget;
            control->setObjectName(anchor);
            control->setFocusPolicy(Qt::StrongFocus);
            row->addWidget(control);
            controls.push_back(control);
        }
        fits->addForm(made);
        return controls;
    };
    const auto wide = form(120, {"voice", "views"});
    // The order is reversed on purpose: matching by position instead of by name would hand the
    // focus to the wrong control.
    const auto narrow = form(28, {"views", "voice"});
    fits->resize(200, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt reports a focus widget only in an active window, so nothing below means much without
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    wide[0]->setFocus();
    fits->resize(60, 40);
    EXPECT_EQ(QApplication::focusWidget(), narrow[1]);
    narrow[0]->setFocus();
    fits->resize(200, 40);
    EXPECT_EQ(QApplication::focusWidget(), wide[1]);
}

TEST(FirstThatFits, PlacesTheFormAtTheTrailingEdgeWhenAsked) {
    FirstThatFits fits;
    auto* form = new Form(28, 28);
    fits.addForm(form);
    fits.setAlignment(Qt::AlignTrailing);
    fits.resize(100, 28);
    fits.show();
    // 100 − 28 puts the form at x = 72; right to left the trailing edge is the left one, x = 0.
    EXPECT_EQ(form->geometry(), QRect(72, 0, 28, 28));
    fits.setLayoutDirection(Qt::RightToLeft);
    fits.setAlignment(Qt::AlignTrailing);
    EXPECT_EQ(form->geometry(), QRect(0, 0, 28, 28));
}

}  // namespace
}  // namespace tolvex
