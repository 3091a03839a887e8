#include "outsound/DuckRecord.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>
#include <pulse/def.h>

#include "Data/AtomicFile.hpp"

namespace tolvex::outsound {

namespace {

constexpr std::string_view prefix = "tolvex-outsound-";
constexpr std::string_view suffix = ".json";
constexpr std::size_t largestFile = 1 << 20;
constexpr std::size_t mostInputs = 4096;
constexpr std::size_t longestName = 4096;

nlohmann::json volumeJson(const pa_cvolume& volume) {
    auto values = nlohmann::json::array();
    for (unsigned channel = 0; channel < volume.channels; ++channel) values.push_back(volume.values[channel]);
    return values;
}

std::optional<pa_cvolume> volumeFrom(const nlohmann::json& values) {
    if (!values.is_array() || values.empty() || values.size() > PA_CHANNELS_MAX) return std::nullopt;
    pa_cvolume volume{};
    volume.channels = static_cast<std::uint8_t>(values.size());
    for (std::size_t channel = 0; channel < values.size(); ++channel) {
        const auto& value = values[channel];
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() > PA_VOLUME_MAX) return std::nullopt;
        volume.values[channel] = value.get<pa_volume_t>();
    }
    return volume;
}

std::optional<DuckRecord::Input> inputFrom(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto index = object.find("index");
    const auto name = object.find("name");
    const auto original = object.find("original");
    const auto lowered = object.find("lowered");
    if (index == object.end() || name == object.end() || original == object.end() || lowered == object.end()) {
        return std::nullopt;
    }
    if (!index->is_number_unsigned() || index->get<std::uint64_t>() >= PA_INVALID_INDEX) return std::nullopt;
    if (!name->is_string() || name->get_ref<const std::string&>().size() > longestName) return std::nullopt;
    auto originalVolume = volumeFrom(*original);
    auto loweredVolume = volumeFrom(*lowered);
    if (!originalVolume || !loweredVolume || originalVolume->channels != loweredVolume->channels) return std::nullopt;
    return DuckRecord::Input{index->get<std::uint32_t>(), name->get<std::string>(), *originalVolume, *loweredVolume};
}

// The whole file, when it is a regular file of this user and small enough; a symbolic link is not followed.
std::optional<std::string> readRecordFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        static_cast<std::size_t>(info.st_size) <= largestFile) {
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        if (::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

std::string processName(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// Whether `pid` is a running outsound (a process of the same program name as this one).
bool isRunningOutsound(pid_t pid) {
    const auto name = processName(std::to_string(pid));
    return !name.empty() && name == processName("self");
}

std::optional<pid_t> pidOfFile(const std::string& fileName) {
    if (!fileName.starts_with(prefix) || !fileName.ends_with(suffix)) return std::nullopt;
    const std::string_view digits(fileName.data() + prefix.size(), fileName.size() - prefix.size() - suffix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace

std::string DuckRecord::encoded() const {
    auto list = nlohmann::json::array();
    for (const auto& input : inputs) {
        list.push_back({{"index", input.index},
                        {"name", input.name},
                        {"original", volumeJson(input.original)},
                        {"lowered", volumeJson(input.lowered)}});
    }
    return nlohmann::json{{"server", server}, {"inputs", list}}.dump();
}

std::optional<DuckRecord> DuckRecord::decode(std::string_view text) {
    if (text.size() > largestFile) return std::nullopt;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto server = json.find("server");
    const auto inputs = json.find("inputs");
    if (server == json.end() || !server->is_string() || inputs == json.end() || !inputs->is_array() ||
        inputs->size() > mostInputs) {
        return std::nullopt;
    }
    DuckRecord record{server->get<std::string>(), {}};
    for (const auto& entry : *inputs) {
        auto input = inputFrom(entry);
        if (!input) return std::nullopt;
        record.inputs.push_back(std::move(*input));
    }
    return record;
}

std::vector<std::pair<std::uint32_t, pa_cvolume>> DuckRecord::restorations(
    std::string_view currentServer, const std::vector<SinkInput>& current) const {
    std::vector<std::pair<std::uint32_t, pa_cvolume>> result;
    if (currentServer != server) return result;
    for (const auto& input : inputs) {
        for (const auto& now : current) {
            if (now.index == input.index && now.name == input.name && pa_cvolume_equal(&now.volume, &input.lowered)) {
                result.emplace_back(input.index, input.original);
            }
        }
    }
    return result;
}

DuckRecordFiles::DuckRecordFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<DuckRecordFiles> DuckRecordFiles::inRuntimeFolder() {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !std::filesystem::path(folder).is_absolute()) return std::nullopt;
    return DuckRecordFiles(folder);
}

bool DuckRecordFiles::save(pid_t pid, const DuckRecord& record) const {
    try {
        writeFileAtomically(file(pid), record.encoded(), 0600);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void DuckRecordFiles::remove(pid_t pid) const {
    std::error_code ignored;
    std::filesystem::remove(file(pid), ignored);
}

std::vector<std::pair<pid_t, DuckRecord>> DuckRecordFiles::leftovers(pid_t self) const {
    std::vector<std::pair<pid_t, DuckRecord>> result;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto pid = pidOfFile(entry->path().filename().string());
        if (!pid || (*pid != self && isRunningOutsound(*pid))) continue;
        const auto text = readRecordFile(entry->path());
        if (!text) continue;
        if (auto record = DuckRecord::decode(*text)) result.emplace_back(*pid, std::move(*record));
    }
    return result;
}

std::filesystem::path DuckRecordFiles::file(pid_t pid) const {
    return folder_ / (std::string(prefix) + std::to_string(pid) + std::string(suffix));
}

}  // namespace tolvex::outsound
