/*
 * Derives the default locale tag from the UI texts' locale.
 */
#include "Kit/Base/KitContext.hpp"

#include "Localization/UILanguage.hpp"

namespace tolvex {

std::string KitContext::localeTag() const { return std::string(tag(t().locale())); }

}  // namespace tolvex
