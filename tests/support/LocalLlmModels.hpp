#pragma once

#include <string>

#include "ModelFiles/LocalLlmCatalog.hpp"

namespace tolvex::test {

// A catalogue entry `id` whose one file, <id>.gguf, holds four bytes and has no digest.
LocalLlmModel fourByteModel(const std::string& id, bool instruct);

// A catalogue of one model, "tiny": the tiny random-weight model that scripts/setup makes in modelsDir(), marked as
// following instructions or not.
LocalLlmCatalog tinyRandomCatalog(bool instruct = false);

}  // namespace tolvex::test
