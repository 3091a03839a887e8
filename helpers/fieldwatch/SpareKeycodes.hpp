#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "RunLoop.hpp"
#include "records/ProcessRecordFiles.hpp"

typedef struct _XDisplay Display;

// Keycodes without symbols in the current keyboard mapping, lent out to characters that no key of the
// layout makes. An application translates such a key with the mapping it fetches when it handles the
// mapping change, which may be a while after the key was typed, so a spare is remapped only once the
// application has received every key typed with it (the typist confirms that), and keeps its character
// until it has not been used for a few seconds, then gets its empty mapping back: a check on `loop` every second
// while any is lent, none while none is. The spares lent out are kept in a record file, so that the next start can
// give them back when this process was killed first. Safe from any thread; owns its own X connection.
namespace tolvex::fieldwatch {

inline constexpr double spareIdleSeconds = 2.0;

class SpareKeycodes {
public:
    explicit SpareKeycodes(RunLoop& loop,
                           std::optional<helpers::ProcessRecordFiles> records = recordsInRuntimeFolder());
    ~SpareKeycodes();
    SpareKeycodes(const SpareKeycodes&) = delete;
    SpareKeycodes& operator=(const SpareKeycodes&) = delete;

    // For each entry of `wanted` (the levels of one character, as spareKeyLevels gives them), a keycode whose
    // levels make them now; 0 for those left when every spare waits for its keys to be received (see
    // confirmReceived), or there is none (or no display). The spares lent anew are remapped in one change of the
    // keyboard mapping, so that applications fetch the new mapping once for all of them.
    std::vector<unsigned> lend(const std::vector<std::vector<std::uint32_t>>& wanted, double now);

    // Whether a spare exists at all.
    bool any();

    // The application has received every key typed so far: their spares may be remapped.
    void confirmReceived();

    // Whether the keycode is a spare lent out now.
    bool lends(unsigned keycode);

    // Empties every spare in use.
    void restoreAll();

    // Empties the spares that fieldwatch processes killed earlier left lent on this display, as their records
    // say; a keycode that no longer makes what was lent has been taken by someone else and is left alone.
    void reclaimLeftovers();

    static std::optional<helpers::ProcessRecordFiles> recordsInRuntimeFolder();

private:
    struct Loan {
        std::vector<std::uint32_t> keysyms;
        double lastUse = 0;
        bool received = true;  // every key typed with it has reached the application
    };

    bool open();
    // Empties the spares unused since `now` - spareIdleSeconds whose keys have been received; the checks stop once
    // none is lent.
    void restoreIdle(double now);
    // The loaned spare whose character is typed least recently and has been received.
    std::map<unsigned, Loan>::iterator reusableLoan();
    // A keycode for `keysyms`, lent now; 0 when none is free.
    unsigned take(const std::vector<std::uint32_t>& keysyms, double now);
    void setMapping(unsigned keycode, const std::vector<std::uint32_t>& keysyms);
    // Gives each keycode its two levels with the alphabetic key type, in one change; false when it could not.
    bool setAlphabeticMappings(const std::map<unsigned, std::vector<std::uint32_t>>& mappings);
    // Whether the keycode's first levels make these keysyms.
    bool makes(unsigned keycode, const std::vector<std::uint32_t>& keysyms);
    // Writes the loans down, or removes the record when there is none.
    void saveRecord();

    std::mutex mutex_;
    Display* display_ = nullptr;
    std::vector<unsigned> spares_;
    std::map<unsigned, Loan> loans_;  // keycode → what it makes now
    std::optional<helpers::ProcessRecordFiles> records_;
    RunLoop& loop_;
    std::optional<RunLoop::TimerId> idleCheck_;  // while some spare is lent
};

}  // namespace tolvex::fieldwatch
