#pragma once

#include <string>
#include <vector>

#include "Localization/Language.hpp"
#include "Localization/Localizer.hpp"

namespace tolvex {

// What the kit needs of the app, which implements it (tests and the gallery use a stand-in): the UI texts, the
// languages on offer, the product site, and opening an address.
class KitContext {
public:
    virtual ~KitContext() = default;

    // The UI texts in the interface language.
    virtual const Localizer& t() const = 0;
    // The interface language's tag ("ru-RU", "ar"), the locale of names and sorting.
    virtual std::string localeTag() const;
    // The selectable languages, in the shared data's order.
    virtual const std::vector<Language>& languages() const = 0;
    // The product site's base address, without a trailing slash.
    virtual std::string site() const = 0;
    // Opens the address in the desktop's handler.
    virtual void openURL(const std::string& url) = 0;
};

}  // namespace tolvex
