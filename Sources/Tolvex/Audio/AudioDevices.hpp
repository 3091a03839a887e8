#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvex::platform::PulseSources {
class Watch;
}

// The machine's audio inputs: the sources of the sound server. A device's UID is its source name, its id the
// source's index. Every call asks the server afresh over a short connection of its own; without a server there are
// no inputs.
namespace tolvex::AudioDevices {

struct Input {
    std::string uid;   // the source's name
    std::string name;  // its description, as people see it
    bool operator==(const Input&) const = default;
};

// The inputs in the server's order, without the monitors of outputs and without this system's own sources (a
// description beginning with "Tolvex"). Any thread.
std::vector<Input> inputs();

// The index of the source named `uid`, monitors included; none when there is no such source. Any thread.
std::optional<std::uint32_t> id(const std::string& uid);

// Calls `changed` on the main thread once for each input that comes or goes, from its creation until it is
// dropped.
class Changes {
public:
    explicit Changes(std::function<void()> changed);
    ~Changes();
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> dropped_ = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<platform::PulseSources::Watch> watch_;
};

std::unique_ptr<Changes> changes(std::function<void()> changed);

}  // namespace tolvex::AudioDevices
