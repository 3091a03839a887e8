/*
 * Builds small catalogue entries for tests, one described by hand and one measured from a file on
 * disk.
 */
#include "support/LocalLlmModels.hpp"

#include <filesystem>

#include "support/TestPaths.hpp"

namespace tolvex::test {

LocalLlmModel fourByteModel(const std::string& id, bool instruct) {
    LocalLlmModel made;
    made.id = id;
    made.name = id;
    made.files = {{id + ".gguf", 4, std::nullopt}};
    made.instruct = instruct;
    return made;
}

LocalLlmCatalog tinyRandomCatalog(bool instruct) {
    LocalLlmModel model;
    model.id = "tiny";
    model.name = "Tiny";
    const auto file = modelsDir() / "tiny-random.gguf";
    // The size comes from the file itself, so this throws when the model has not been made; the
    // empty braces leave the digest unset.
    model.files = {{file.filename().string(), static_cast<std::int64_t>(std::filesystem::file_size(file)), {}}};
    model.instruct = instruct;
    return LocalLlmCatalog({model});
}

}  // namespace tolvex::test
