/*
 * Holds one process-wide flag and stores each new value before signalling, so listeners calling
 * isOpen() see it.
 */
#include "Kit/Popups/ComboOpenState.hpp"

namespace tolvex {

ComboOpenState& ComboOpenState::shared() {
    static ComboOpenState state;
    return state;
}

void ComboOpenState::setOpen(bool open) {
    if (open == open_) return;
    open_ = open;
    Q_EMIT isOpenChanged(open);
}

}  // namespace tolvex
