/*
 * Turns the list of lowered streams into JSON and back, and decides which volumes may be given
 * back from it. Decoding is all or nothing: a size, type or range that does not fit refuses the
 * whole record. The restoring methods ask the server nothing themselves; they compare the record
 * with lists the caller has read and return what to set. DuckRecordFiles ties a record to a
 * process id and leaves the file handling to ProcessRecordFiles.
 */
#include "outsound/DuckRecord.hpp"

#include <pulse/def.h>

#include <nlohmann/json.hpp>

namespace tolvex::outsound {

namespace {

constexpr std::string_view prefix = "tolvex-outsound-";
constexpr std::size_t largestFile = helpers::ProcessRecordFiles::largestFile;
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
        // The check is made on 64 bits before the value is narrowed: 4294967297 is refused here,
        // where a 32-bit read would turn it into 1. Negative and fractional numbers fail the
        // unsigned test.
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
    // PA_INVALID_INDEX is the largest 32-bit number, so staying below it also makes the narrowing
    // further down lossless.
    if (!index->is_number_unsigned() || index->get<std::uint64_t>() >= PA_INVALID_INDEX) return std::nullopt;
    if (!name->is_string() || name->get_ref<const std::string&>().size() > longestName) return std::nullopt;
    auto originalVolume = volumeFrom(*original);
    auto loweredVolume = volumeFrom(*lowered);
    if (!originalVolume || !loweredVolume || originalVolume->channels != loweredVolume->channels) return std::nullopt;
    // Records written before the restore id was kept have none.
    const auto restoreId = object.value("restoreId", nlohmann::json(""));
    if (!restoreId.is_string() || restoreId.get_ref<const std::string&>().size() > longestName) return std::nullopt;
    return DuckRecord::Input{index->get<std::uint32_t>(), name->get<std::string>(), *originalVolume, *loweredVolume,
                             restoreId.get<std::string>()};
}

}  // namespace

std::string DuckRecord::encoded() const {
    auto list = nlohmann::json::array();
    for (const auto& input : inputs) {
        // Braces become a JSON object only while every item is a pair that starts with a string;
        // otherwise nlohmann builds an array, which inputFrom() would refuse.
        list.push_back({{"index", input.index},
                        {"name", input.name},
                        {"original", volumeJson(input.original)},
                        {"lowered", volumeJson(input.lowered)},
                        {"restoreId", input.restoreId}});
    }
    return nlohmann::json{{"server", server}, {"inputs", list}}.dump();
}

std::optional<DuckRecord> DuckRecord::decode(std::string_view text) {
    if (text.size() > largestFile) return std::nullopt;
    // With exceptions off, malformed text yields a discarded value, which the object test below
    // turns away like any other wrong shape.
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
    // Stream indexes mean something only within one run of a server, so a record from another one
    // gives nothing back.
    if (currentServer != server) return result;
    for (const auto& input : inputs) {
        for (const auto& now : current) {
            // pa_cvolume_equal() compares the channel count as well as each level. With 30000,
            // 30000 recorded as lowered, a stream now at 30000, 30001 is left alone.
            if (now.index == input.index && now.name == input.name && pa_cvolume_equal(&now.volume, &input.lowered)) {
                result.emplace_back(input.index, input.original);
            }
        }
    }
    return result;
}

std::vector<std::pair<std::string, pa_cvolume>> DuckRecord::rememberedRestorations(
    std::string_view currentServer, const std::map<std::string, pa_cvolume>& remembered) const {
    std::vector<std::pair<std::string, pa_cvolume>> result;
    if (currentServer != server) return result;
    for (const auto& input : inputs) {
        const auto found = remembered.find(input.restoreId);
        if (input.restoreId.empty() || found == remembered.end()) continue;
        // Two streams of one program can share a restore id and both yield a pair; they come out
        // in record order, so the later one stands if the caller writes them in turn.
        if (pa_cvolume_equal(&found->second, &input.lowered)) result.emplace_back(input.restoreId, input.original);
    }
    return result;
}

DuckRecordFiles::DuckRecordFiles(std::filesystem::path folder) : files_(std::move(folder), std::string(prefix)) {}

DuckRecordFiles::DuckRecordFiles(helpers::ProcessRecordFiles files) : files_(std::move(files)) {}

std::optional<DuckRecordFiles> DuckRecordFiles::inRuntimeFolder() {
    const auto files = helpers::ProcessRecordFiles::inRuntimeFolder(std::string(prefix));
    if (!files) return std::nullopt;
    return DuckRecordFiles(*files);
}

bool DuckRecordFiles::save(pid_t pid, const DuckRecord& record) const { return files_.save(pid, record.encoded()); }

void DuckRecordFiles::remove(pid_t pid) const { files_.remove(pid); }

std::vector<std::pair<pid_t, DuckRecord>> DuckRecordFiles::leftovers(pid_t self) const {
    std::vector<std::pair<pid_t, DuckRecord>> result;
    for (const auto& [pid, text] : files_.leftovers(self)) {
        // The pid goes along so that the caller can remove the file once its volumes are back.
        if (auto record = DuckRecord::decode(text)) result.emplace_back(pid, std::move(*record));
    }
    return result;
}

}  // namespace tolvex::outsound
