#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolvex::test {

// Where the build put things the tests need.
std::filesystem::path sourceDir();  // the repository
std::filesystem::path depsDir();    // the third-party prefix filled by scripts/setup
// A file of a Debian package that scripts/setup unpacked under the prefix (corpus/<package>/<file>); throws naming
// the file when it is not there.
std::filesystem::path corpusFile(const std::string& package, const std::string& file);
std::filesystem::path modelsDir();      // tiny models made by scripts/setup
std::filesystem::path testGraphsDir();  // small ONNX graphs made by scripts/setup in the build folder
std::filesystem::path helperDir();      // <build>/libexec/tolvex
std::filesystem::path buildDir();       // the build folder
std::filesystem::path looksDir();       // <build>/looks, made on the first call: the pictures look tests keep
std::filesystem::path cmakeProgram();   // the cmake that configured the build

// The whole contents of a file (empty when it cannot be read).
std::string readFile(const std::filesystem::path& file);

// Copies a folder of pictures a test made to <TOLVEX_TEST_KEEP_PICTURES>/`name` for a person to look at, when that
// variable is set.
void keepPictures(const std::filesystem::path& folder, const std::string& name);

// The permission bits of a file (0 when it cannot be read).
unsigned fileMode(const std::filesystem::path& file);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) an environment variable and restores it when destroyed.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace tolvex::test
