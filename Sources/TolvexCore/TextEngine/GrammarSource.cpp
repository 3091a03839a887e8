#include "TextEngine/GrammarSource.hpp"

#include <ostream>

#include "Text/FieldPrinter.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

GrammarSource GrammarSource::of(std::optional<std::string_view> value, std::string_view selected) {
    if (value && value->empty()) value.reset();
    if (!text::isBlank(selected)) return {std::string(selected), value && *value == selected};
    return {std::string(value.value_or("")), value.has_value()};
}

void QuickWindowSource::translation(std::string source) {
    text = std::move(source);
    wholeField = false;
    fromClipboard = false;
}

void QuickWindowSource::grammar(const GrammarSource& source) {
    text = source.text;
    wholeField = source.replacesWholeField;
    fromClipboard = false;
}

std::ostream& operator<<(std::ostream& out, const GrammarSource& grammarSource) {
    return FieldPrinter(out)("text", grammarSource.text)("replacesWholeField", grammarSource.replacesWholeField).done();
}

std::ostream& operator<<(std::ostream& out, const QuickWindowSource& quickWindowSource) {
    return FieldPrinter(out)("text", quickWindowSource.text)("wholeField", quickWindowSource.wholeField)(
               "fromClipboard", quickWindowSource.fromClipboard)
        .done();
}

}  // namespace tolvex
