/*
 * Sorts the start's arguments into links to keep, in their given order, and arguments to drop.
 * What it reports about either is cut to a fixed length, so a long argument cannot flood the
 * output.
 */
#include "Shell/LaunchLinks.hpp"

#include <cstdio>
#include <string>

#include "App/AppInfo.hpp"
#include "App/DebugLog.hpp"

namespace tolvex::LaunchLinks {

namespace {

constexpr int shownLength = 40;

// The scheme as a URL parser reads it, when it is one; "no scheme" otherwise.
std::string schemeOf(const QString& argument) {
    const QUrl url(argument, QUrl::StrictMode);
    const QString scheme = url.isValid() ? url.scheme() : QString();
    return scheme.isEmpty() ? "no scheme" : "the scheme \"" + scheme.left(shownLength).toStdString() + "\"";
}

}  // namespace

std::vector<QUrl> from(const QStringList& arguments) {
    const QString prefix = QString::fromUtf8(AppInfo::urlScheme.data(), AppInfo::urlScheme.size()) + ":";
    std::vector<QUrl> links;
    for (const auto& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        // QUrl lower-cases the scheme, so `Tolvex:x` parses with the scheme `tolvex`; the
        // case-sensitive prefix test on the raw argument is what drops it. `chopped(1)` takes the
        // colon off again for the comparison.
        if (url.isValid() && argument.startsWith(prefix) && url.scheme() == prefix.chopped(1)) {
            const std::string host = url.host().left(shownLength).toStdString();
            debugLog("shell", [&] { return "a link for the host \"" + host + "\""; });
            links.push_back(url);
            continue;
        }
        const std::string line = "dropped an argument with " + schemeOf(argument);
        std::fprintf(stderr, "Tolvex: %s\n", line.c_str());
        debugLog("shell", [&] { return line; });
    }
    return links;
}

}  // namespace tolvex::LaunchLinks
