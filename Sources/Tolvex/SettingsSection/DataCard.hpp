#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/AppPaths.hpp"
#include "Concurrency/MainCalls.hpp"

class QWidget;

namespace tolvex {

class AccountState;
class KitContext;
class ModelsState;
class ServiceLinks;
struct AppServices;

// What the app's data takes on disk, with the way to its folder and to erasing all of it. The sizes are measured
// once, off the main thread, the total first and then its main parts; a card that is gone drops what comes back.
// The card outlives the rows it makes, so a page laid out again keeps what was measured.
class DataCard : public QObject {
    Q_OBJECT

public:
    struct Parts {
        std::int64_t models = 0, sessions = 0, history = 0;
    };

    // The names the app's places on disk are made from.
    static constexpr std::string_view bundleId = AppPaths::bundleId;
    static constexpr std::string_view defaultsDomain = "tolvex";

    DataCard(const KitContext& ui, const ModelsState& models, const AppServices& services, ServiceLinks& links,
             AccountState& account, QObject* parent);

    // The places the app keeps its data in, the same ones the erase removes.
    static std::vector<std::filesystem::path> locations();
    // The partial files that the model managers would leave from a stopped download, there or not. The models folder
    // may lie outside the places (a development build's data root): these count and go with the places all the same.
    static std::vector<std::filesystem::path> partialFiles(const ModelsState& models);
    // Of `files`, those under none of `places` (links in their folders resolved); touches the file system.
    static std::vector<std::filesystem::path> outside(const std::vector<std::filesystem::path>& files,
                                                      const std::vector<std::filesystem::path>& places);
    // Reveals the data folder in the file manager; without one, opens the folder through the services.
    static void showFolder(const AppServices& services);

    // Starts measuring, once per card.
    void measure();
    const std::optional<std::int64_t>& size() const { return size_; }
    const std::optional<Parts>& parts() const { return parts_; }
    bool deleting() const { return deleting_; }

    // The card's two rows, as the card stands now.
    QWidget* group();
    // A byte count in the interface language, in decimal units.
    std::string formatted(std::int64_t bytes) const;

Q_SIGNALS:
    void changed();

private:
    QWidget* sizeControls();
    QWidget* eraseButton();

    const KitContext& ui_;
    const ModelsState& models_;
    const AppServices& services_;
    ServiceLinks& links_;
    AccountState& account_;
    std::optional<std::int64_t> size_;
    std::optional<Parts> parts_;
    bool measuring_ = false;
    bool deleting_ = false;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
