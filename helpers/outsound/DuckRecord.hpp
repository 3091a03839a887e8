#pragma once

#include <pulse/volume.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "outsound/SinkInput.hpp"
#include "records/ProcessRecordFiles.hpp"

namespace tolvex::outsound {

// The streams a running outsound has lowered, kept on disk so that the next start can put their volumes back
// when this one was killed before it could.
struct DuckRecord {
    struct Input {
        std::uint32_t index = 0;
        std::string name;
        pa_cvolume original{};
        pa_cvolume lowered{};
        // Under which name the server remembers the program's volume (SinkInput::restoreId); empty when it does not.
        std::string restoreId;
    };

    std::string server;  // the sound server the volumes belong to
    std::vector<Input> inputs;

    std::string encoded() const;

    // nullopt for anything but a well-formed record: JSON of the right shape, valid volumes, a bounded size.
    static std::optional<DuckRecord> decode(std::string_view text);

    // The volumes to put back on `server`, whose streams are now `current`: only for streams that still exist
    // under the same name and still have exactly the lowered volume (anything else was changed since, or is a
    // different stream that took the same index).
    std::vector<std::pair<std::uint32_t, pa_cvolume>> restorations(std::string_view currentServer,
                                                                   const std::vector<SinkInput>& current) const;

    // The program volumes to write back into what `currentServer` remembers (`remembered`, by restore id): the
    // server may have taken a lowered volume as the program's before outsound wrote the user's back, and the
    // stream may have ended since. Only entries that still hold exactly the lowered volume, by restore id.
    std::vector<std::pair<std::string, pa_cvolume>> rememberedRestorations(
        std::string_view currentServer, const std::map<std::string, pa_cvolume>& remembered) const;
};

// The record files of outsound processes, one per process ("tolvex-outsound-<pid>.json"), in one folder (the
// user's runtime folder), each readable by its user alone.
class DuckRecordFiles {
public:
    explicit DuckRecordFiles(std::filesystem::path folder);

    // In $XDG_RUNTIME_DIR; nullopt when that is unset or not an absolute path.
    static std::optional<DuckRecordFiles> inRuntimeFolder();

    // Replaces the record of process `pid` atomically (mode 0600); false when it could not be written.
    bool save(pid_t pid, const DuckRecord& record) const;
    void remove(pid_t pid) const;

    // The valid records of outsound processes that no longer run (`self` counts as not running: a record under
    // its pid is an earlier process's). Files that are not regular files of this user, are too large or do not
    // decode are passed over.
    std::vector<std::pair<pid_t, DuckRecord>> leftovers(pid_t self) const;

private:
    explicit DuckRecordFiles(helpers::ProcessRecordFiles files);

    helpers::ProcessRecordFiles files_;
};

}  // namespace tolvex::outsound
