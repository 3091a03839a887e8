/*
 * Prints an interpreter turn as its named source and translation fields, using FieldPrinter for
 * the layout.
 */
#include "LanguageModels/InterpreterTurn.hpp"

#include <ostream>

#include "Text/FieldPrinter.hpp"

namespace tolvex {

std::ostream& operator<<(std::ostream& out, const InterpreterTurn& interpreterTurn) {
    return FieldPrinter(out)("source", interpreterTurn.source)("translation", interpreterTurn.translation).done();
}

}  // namespace tolvex
