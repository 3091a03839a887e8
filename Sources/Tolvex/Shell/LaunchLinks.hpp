#pragma once

#include <QStringList>
#include <QUrl>

#include <vector>

namespace tolvex::LaunchLinks {

// The links among the arguments of a start (the program's name left out), which come from outside: each argument
// that parses strictly as a URL whose scheme is exactly "tolvex". Every other one is dropped with a line on
// standard error that names only its scheme. The debug log gets the host of each link kept, never the rest.
std::vector<QUrl> from(const QStringList& arguments);

}  // namespace tolvex::LaunchLinks
