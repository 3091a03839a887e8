/*
 * Builds an interpreter page over a state that has no interpreter yet, then hands the state the
 * service and checks that the plain page with its header gives way to the embedded view.
 */
#include <gtest/gtest.h>

#include "InterpreterWindow/InterpreterView.hpp"
#include "MainWindow/InterpreterPage.hpp"
#include "MainWindow/PageHeader.hpp"
#include "Tolvex/InterpreterWindow/ViewFixture.hpp"

namespace tolvex::test {
namespace {

TEST_F(ViewFixture, TheInterpreterPageTurnsIntoTheEmbeddedViewOnceTheServiceExists) {
    InterpreterPage page(*state);
    EXPECT_TRUE(qobject_cast<QWidget*>(page.shown()));
    EXPECT_EQ(page.shown()->findChildren<PageHeader*>().size(), 1);
    EXPECT_FALSE(qobject_cast<InterpreterView*>(page.shown()));

    state->setInterpreter(service.get());
    // Asked for again, as the widget shown before has been replaced.
    auto* view = qobject_cast<InterpreterView*>(page.shown());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->embedded);
}

}  // namespace
}  // namespace tolvex::test
