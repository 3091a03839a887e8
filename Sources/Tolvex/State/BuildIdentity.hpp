#pragma once

#include <string>

// What this build says of itself to the site and the services: the version it was made as and the site it belongs to.
namespace tolvex::BuildIdentity {

// The product site: TOLVEX_SITE_URL in a development build, else the product's.
std::string site();
// The version this build was made as: the current one in update checks and in the cloud calls.
std::string version();

}  // namespace tolvex::BuildIdentity
