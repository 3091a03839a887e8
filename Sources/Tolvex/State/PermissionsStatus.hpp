#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

// What the app knows of the four permissions it needs: accessibility, input monitoring, the microphone and the
// capture of the computer's sound. The settings pages and their sidebars each hold one. The desktop never says
// when a permission changes, so the holder asks again with refresh(). The sound capture can only be found by a
// probe that plays a short tone, run when the user asks for it; its answer is kept for the rest of the process, so
// a record made later starts with it. The reads run on workers, since a slow accessibility bus can take seconds to
// answer, and their answers are applied on the main thread; an answer that comes after its record is gone is
// dropped. Main thread only.
class PermissionsStatus : public QObject {
    Q_OBJECT

public:
    // The reads, called on workers. They may block, must not throw, and never ask the user anything.
    struct Reads {
        std::function<bool()> accessibility;
        std::function<bool()> inputMonitoring;
        std::function<bool()> microphone;
        // The capture helper's path, absent when it is not installed; called on the main thread.
        std::function<std::optional<std::filesystem::path>()> outsoundHelper;
        // Sound came through (true), only silence (false), or it cannot tell (absent); ends early on `stop`.
        std::function<std::optional<bool>(const std::filesystem::path&, std::stop_token)> outsound;

        // The desktop's own answers.
        static Reads system();
    };

    // Every flag false, the sound capture as the latest probe left it.
    explicit PermissionsStatus(Reads reads = Reads::system(), std::shared_ptr<MainQueue> queue = MainQueue::shared());
    // Returns at once; reads still running end on their own and their answers go nowhere.
    ~PermissionsStatus() override;

    bool accessibility() const { return accessibility_; }
    bool inputMonitoring() const { return inputMonitoring_; }
    bool microphone() const { return microphone_; }
    // A refresh has landed at least once.
    bool loaded() const { return loaded_; }
    // A refresh is on its way.
    bool checking() const { return checking_; }
    // True granted, false denied, absent not known.
    std::optional<bool> outsound() const { return outsound_; }
    bool checkingOutsound() const { return checkingOutsound_; }
    // Accessibility and input monitoring granted and the sound capture not found denied; the microphone does not
    // count, and a sound capture never probed counts as granted.
    bool allGranted() const;

    // The answer of the latest probe of any record in this process; absent until one answered.
    static std::optional<bool> lastOutsound();

    // Reads accessibility, input monitoring and the microphone again; `checking` until the answers are applied.
    // A refresh while another runs reads as well; answers that land after a later refresh's are dropped.
    void refresh();
    // Probes the sound capture and keeps the answer here and in lastOutsound(). Does nothing while a probe of this
    // record runs or when the helper is missing.
    void checkOutsound();

Q_SIGNALS:
    void changed();

private:
    struct Granted {
        bool accessibility;
        bool inputMonitoring;
        bool microphone;
    };

    void landed(std::uint64_t number, Granted granted);
    void probed(std::optional<bool> heard);

    Reads reads_;
    std::shared_ptr<MainQueue> queue_;
    bool accessibility_ = false;
    bool inputMonitoring_ = false;
    bool microphone_ = false;
    bool loaded_ = false;
    bool checking_ = false;
    std::optional<bool> outsound_;
    bool checkingOutsound_ = false;
    std::uint64_t refreshes_ = 0;  // started so far, numbering them
    std::uint64_t applied_ = 0;    // the number of the refresh whose answers are shown
    int pending_ = 0;              // refreshes started and not landed
    Task<void> refreshTask_;
    Task<void> probeTask_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace tolvex
