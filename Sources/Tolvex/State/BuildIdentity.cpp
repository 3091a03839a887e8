/*
 * Answers with the site, which a set TOLVEX_SITE_URL replaces, and with the version string fixed
 * at compile time.
 */
#include "State/BuildIdentity.hpp"

#include "App/AppInfo.hpp"
#include "App/DebugEnvironment.hpp"

namespace tolvex::BuildIdentity {

std::string site() { return DebugEnvironment::value("TOLVEX_SITE_URL").value_or(std::string(AppInfo::website)); }

std::string version() { return TOLVEX_VERSION; }

}  // namespace tolvex::BuildIdentity
