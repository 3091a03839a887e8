#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tolvex::test {

// A file system of its own, a tmpfs of a few pages mounted over a folder for the object's life, that a test fills to
// the last byte and frees again. Mounting takes the right to administer the system (root, or CAP_SYS_ADMIN): without
// it nothing is mounted and `failure` says why, for the test to skip with.
class SmallDisk {
public:
    // Mounts over `folder`, which is made first when missing.
    SmallDisk(std::filesystem::path folder, std::size_t bytes);
    // Unmounts, at once for the folder even while files inside are still open.
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }

    // Takes every free byte with a file of its own; true when a write was refused for want of room.
    bool fill();
    // Removes that file.
    void free();
    // Mounts the disk again read-only, or writable; true when that took.
    bool readOnly(bool on);

private:
    std::filesystem::path folder_;
    std::string options_;
    bool mounted_ = false;
    std::string failure_;
};

}  // namespace tolvex::test
