/*
 * Chooses the pill's kind and text from the muted flag once, at the call; the new pill gets no
 * parent here, so the caller must place it.
 */
#include "InterpreterKit/ListeningPill.hpp"

#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Base/KitContext.hpp"

namespace tolvex::ListeningPill {

APill* make(const KitContext& ui, const InterpreterObserved& observed, const std::string& after) {
    if (observed.inputMuted()) return new APill(APill::Kind::neu, ui.t()("ws.notListening") + after);
    return new APill(APill::Kind::live, ui.t()("ws.listening") + after);
}

}  // namespace tolvex::ListeningPill
