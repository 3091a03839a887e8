#pragma once

#include <string>

namespace tolvex {

struct DebugSystem;
class SharedData;

// The self-checks of the network as the app reaches it, each printing one line and ending the app. Main thread.
namespace NetworkChecks {

// A GET of `address` through the app's HTTP layer: "[url] <address>: HTTP <status>, <length> bytes" for any
// answer, an error page too; "[url] <address>: error <curl's code> <the user's text of the failure>" when the
// request fails.
void url(const std::string& address, const DebugSystem& system);

// The whisper download into `folder`: "[download] whisper: installed <yes/no>, <bytes on disk> bytes in <whole
// seconds> s", then ", error: <text>" when the download recorded one.
void download(const SharedData& shared, const std::string& folder, const DebugSystem& system);

}  // namespace NetworkChecks

}  // namespace tolvex
