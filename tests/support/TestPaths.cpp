#include "support/TestPaths.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tolvex::test {

std::filesystem::path sourceDir() { return TOLVEX_TEST_SOURCE_DIR; }
std::filesystem::path depsDir() { return TOLVEX_TEST_DEPS_DIR; }
std::filesystem::path corpusFile(const std::string& package, const std::string& file) {
    const std::filesystem::path path = depsDir() / "corpus" / package / file;
    if (!std::filesystem::is_regular_file(path))
        throw std::runtime_error("missing " + path.string() + ": scripts/setup unpacks the package " + package);
    return path;
}
std::filesystem::path modelsDir() { return TOLVEX_TEST_MODELS_DIR; }
std::filesystem::path testGraphsDir() { return TOLVEX_TEST_GRAPHS_DIR; }
std::filesystem::path helperDir() { return TOLVEX_TEST_HELPER_DIR; }
std::filesystem::path buildDir() { return TOLVEX_TEST_BUILD_DIR; }

std::filesystem::path looksDir() {
    const auto folder = buildDir() / "looks";
    std::filesystem::create_directories(folder);
    return folder;
}
std::filesystem::path cmakeProgram() { return TOLVEX_TEST_CMAKE; }

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void keepPictures(const std::filesystem::path& folder, const std::string& name) {
    if (const char* keep = std::getenv("TOLVEX_TEST_KEEP_PICTURES"))
        std::filesystem::copy(
            folder, std::filesystem::path(keep) / name,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

unsigned fileMode(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvex-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value)
        setenv(name_.c_str(), value->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        setenv(name_.c_str(), previous_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace tolvex::test
