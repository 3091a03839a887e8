#include "InterpreterKit/ListeningPill.hpp"

#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/AContainers.hpp"
#include "State/AppState.hpp"

namespace tolvex::ListeningPill {

APill* make(const AppState& state, const InterpreterObserved& observed, const std::string& after) {
    if (observed.inputMuted()) return new APill(APill::Kind::neu, state.ui().t()("ws.notListening") + after);
    return new APill(APill::Kind::live, state.ui().t()("ws.listening") + after);
}

}  // namespace tolvex::ListeningPill
