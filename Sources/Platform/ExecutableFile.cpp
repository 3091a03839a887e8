#include "Platform/ExecutableFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvex::platform {

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace tolvex::platform
