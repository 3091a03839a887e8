#pragma once

#include <pulse/ext-stream-restore.h>
#include <pulse/pulseaudio.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>

#include "Platform/PulseConnection.hpp"
#include "outsound/DuckRecord.hpp"
#include "outsound/SinkInputs.hpp"

namespace tolvex::outsound {

// Lowers the streams of other programs while speech plays: each one's own volume times the duck factor,
// streams that start meanwhile included, and puts the volumes back exactly when ducking ends. A volume that
// someone else changed while lowered is theirs and is left alone. The lowered streams are kept in a record
// file until their volumes are back, so that the next start can restore them after a crash. A server that
// remembers each program's volume for its next streams takes the lowered one as the program's new volume: the
// program's own volume is written back there as soon as the lowering shows, so that a stream the program
// starts anew begins at the user's level. The server's volume changes are immediate: the lowering has no
// ramp. All with the mainloop lock held.
class Ducker {
public:
    Ducker(platform::PulseConnection& connection, const SinkInputs& inputs,
           std::function<bool(const SinkInput&)> isOther, std::optional<DuckRecordFiles> files, std::string server);

    // Starts (a factor) or ends (nullopt) the lowering.
    void setFactor(std::optional<double> factor);

    // An other program's stream appeared or changed.
    void seen(const SinkInput& input);
    void gone(std::uint32_t index);

    // The gain that brings a stream's captured sound back to its level before lowering.
    float gain(std::uint32_t index) const;

    // Ends the lowering and waits up to `limit` for the volumes to be back; the record goes once they are.
    void restoreAll(platform::PulseConnection::Duration limit);

    // Puts back what killed outsound processes left lowered, as their records say: the volumes of their streams
    // and the server's memory of those programs' volumes, also for streams that have ended since. Drops the
    // records once that is done. True when a stream's volume was set, so the streams' list is out of date.
    bool restoreLeftovers(platform::PulseConnection::Duration limit);

private:
    enum class State { lowering, lowered, restoring };

    struct Entry {
        std::string name;
        std::string restoreId;
        pa_cvolume original{};
        pa_cvolume lowered{};
        double factor = 1;
        State state = State::lowering;
        float gain = 1;  // set once the server has lowered the stream
        // The stream list has shown the lowered volume: only from then on does another volume mean that
        // someone else changed it (before, the list may still show the volume from before the lowering).
        bool listedLowered = false;
    };

    struct Request {
        Ducker* owner;
        std::uint32_t index;
        pa_cvolume volume;
        bool restoring;
    };

    void lower(const SinkInput& input);
    pa_cvolume programLevel(const SinkInput& input) const;
    void restore(std::uint32_t index);
    static bool changedElsewhere(const Entry& entry, const SinkInput& input);
    void send(std::uint32_t index, const pa_cvolume& volume, bool restoring);
    void finish(const Request& request, bool success);
    static void onDone(pa_context* context, int success, void* request);
    void save() const;
    // Puts the stream's own volume back into the server's memory of the program's volume.
    void keepRememberedVolume(const Entry& entry);
    static void onRemembered(pa_context* context, const pa_ext_stream_restore_info* info, int eol, void* request);

    // One program volume the server remembers, without its name.
    struct RememberedEntry {
        std::optional<std::string> device;
        pa_channel_map channelMap{};
        pa_cvolume volume{};
        int mute = 0;
    };

    struct ReadingRemembered {
        std::map<std::string, RememberedEntry> entries;  // by name
        bool complete = false;
    };

    // Every program volume the server remembers, by name; nullopt when the server did not answer in time.
    std::optional<std::map<std::string, RememberedEntry>> readRemembered(platform::PulseConnection::Duration limit);
    static void onRememberedEntry(pa_context* context, const pa_ext_stream_restore_info* info, int eol, void* reading);
    static std::map<std::string, pa_cvolume> volumesOf(const std::map<std::string, RememberedEntry>& entries);
    bool writeRemembered(const std::string& name, const RememberedEntry& entry, const pa_cvolume& volume,
                         platform::PulseConnection::Duration limit);

    platform::PulseConnection& connection_;
    const SinkInputs& inputs_;
    std::function<bool(const SinkInput&)> isOther_;
    std::optional<DuckRecordFiles> files_;
    std::string server_;
    const pid_t self_;
    std::optional<double> factor_;
    std::map<std::uint32_t, Entry> entries_;
    std::list<Request> requests_;  // volume changes the server has not answered yet

    struct Remembered {
        Ducker* owner;
        std::string restoreId;
        pa_cvolume volume;
    };
    std::list<Remembered> remembering_;  // volumes to write back once the server's memory has been read

    struct Levels {
        pa_cvolume original;
        pa_cvolume lowered;
    };
    std::map<std::string, Levels> loweredPrograms_;  // by the server's name for the program, while ducking
};

}  // namespace tolvex::outsound
