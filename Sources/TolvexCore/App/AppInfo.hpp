#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

// Fixed facts about the app: its URL scheme, the service and site addresses, the contact.
namespace tolvex::AppInfo {

inline constexpr std::string_view urlScheme = "tolvex";
// Base addresses: HTTPS, host only, no path and no trailing slash.
inline constexpr std::string_view activationURL = "https://cloud.tolvex.app";
inline constexpr std::string_view website = "https://tolvex.app";
inline constexpr std::string_view devWebsite = "https://dev.tolvex.app";
inline constexpr std::string_view contactEmail = "support@tolvex.app";

// Site languages that have pages of their own.
inline const std::set<std::string, std::less<>> siteLanguages{"pl"};

// site + "/" + language + "/" + page when the language has its own pages (exact match),
// else site + "/" + page. Nothing is escaped, and no slash added or removed.
std::string sitePage(std::string_view page, std::string_view language, std::string_view site);
std::string privacyURL(std::string_view language, std::string_view site);
std::string termsURL(std::string_view language, std::string_view site);

}  // namespace tolvex::AppInfo
