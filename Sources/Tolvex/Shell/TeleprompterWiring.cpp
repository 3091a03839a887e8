#include "Shell/TeleprompterWiring.hpp"

#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "State/AppState.hpp"
#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex::TeleprompterWiring {

void joinOwnWindow(TeleprompterController& teleprompter, AppState& state) {
    teleprompter.ownWindow = {
        .hide =
            [&state] {
                InterpreterWindowController* own = state.links().interpreterWindow();
                if (own && own->window()) own->window()->hide();
            },
        .show =
            [&state] {
                if (InterpreterWindowController* own = state.links().interpreterWindow()) own->show();
            },
        .opensInMainWindow =
            [&state] {
                InterpreterWindowController* own = state.links().interpreterWindow();
                return own && own->openInMainWindow.has_value();
            },
    };
}

}  // namespace tolvex::TeleprompterWiring
