#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Facts that identify and name the machine. `root` is where the system's files are looked for ("/" on a
// running system; tests pass a folder of their own).
namespace tolvex::platform::MachineFacts {

// The machine identifier of <root>/etc/machine-id, without surrounding white space; none when the file is
// missing, unreadable or blank.
std::optional<std::string> machineId(const std::filesystem::path& root = "/");

// The machine's host name; none when the system gives none.
std::optional<std::string> hostName();

// The firmware's identity text <root>/sys/class/dmi/id/<name> (for example "product_name", "product_family",
// "sys_vendor") exactly as the kernel gives it, line feed included; none when missing or unreadable.
std::optional<std::string> dmiValue(std::string_view name, const std::filesystem::path& root = "/");

}  // namespace tolvex::platform::MachineFacts
