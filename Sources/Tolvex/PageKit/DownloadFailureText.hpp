#pragma once

#include <string>

#include "ModelFiles/DownloadFailure.hpp"

namespace tolvex {

class KitContext;

// What a failed model download says to the user: what went wrong in their words, without server names or paths, and
// what they can do. Sizes are in the interface language's data-size form.
namespace DownloadFailureText {

std::string of(const KitContext& ui, const DownloadFailure& failure);

// Whether the way on is to try the same download again ("download.retry"): the server could not be reached or
// answered with an error. A damaged file or a full disk is downloaded afresh once the user has seen to it.
bool retries(const DownloadFailure& failure);

}  // namespace DownloadFailureText

}  // namespace tolvex
