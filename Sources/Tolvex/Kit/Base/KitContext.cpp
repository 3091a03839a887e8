#include "Kit/KitContext.hpp"

#include "Texts/UILanguage.hpp"

namespace tolvex {

std::string KitContext::localeTag() const {
    return std::string(tag(t().locale()));
}

}  // namespace tolvex
