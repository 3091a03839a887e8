#include "App/AppInfo.hpp"

namespace tolvex::AppInfo {

std::string sitePage(std::string_view page, std::string_view language, std::string_view site) {
    std::string address(site);
    if (siteLanguages.contains(language)) address.append("/").append(language);
    return address.append("/").append(page);
}

std::string privacyURL(std::string_view language, std::string_view site) { return sitePage("privacy", language, site); }

std::string termsURL(std::string_view language, std::string_view site) { return sitePage("terms", language, site); }

}  // namespace tolvex::AppInfo
