#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvex {

class SharedData;

// One file of a local model.
struct LocalLlmFile {
    std::string name;                   // the file name in the model's repository and in the local model folder
    std::int64_t bytes = 0;             // expected size
    std::optional<std::string> sha256;  // expected digest as hexadecimal text, when the catalogue gives one

    friend bool operator==(const LocalLlmFile&, const LocalLlmFile&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const LocalLlmFile& localLlmFile);

// One local language model that the app offers.
struct LocalLlmModel {
    std::string id;                              // stable identifier, stored in the settings
    std::string name;                            // display name
    std::string repo;                            // the repository of its files on the model hub
    std::string revision = "main";               // the revision of that repository to download
    std::vector<LocalLlmFile> files;             // the first is the file the server loads
    std::int64_t approxBytes = 0;                // approximate download size
    bool instruct = false;                       // an instruction-tuned chat model
    std::map<std::string, std::string> quality;  // quality words by key, for the settings
    double secondsPerSentence = 0;               // typical seconds per translated sentence
    std::int64_t ramBytes = 0;                   // memory the model needs
    std::int64_t diskBytes = 0;                  // disk space the model needs

    friend bool operator==(const LocalLlmModel&, const LocalLlmModel&) = default;
};

std::ostream& operator<<(std::ostream& out, const LocalLlmModel& localLlmModel);

// A model no longer offered: its files, so that they can be removed, and the model that takes its place.
struct RetiredLocalLlm {
    std::string id;
    std::vector<std::string> files;
    std::int64_t bytes = 0;  // expected size of its file
    std::string replacedBy;
    bool instruct = true;

    friend bool operator==(const RetiredLocalLlm&, const RetiredLocalLlm&) = default;
};

std::ostream& operator<<(std::ostream& out, const RetiredLocalLlm& retiredLocalLlm);

// The local language models the app can download and run, read once from the shared data and never changed.
struct LocalLlmCatalog {
    std::vector<LocalLlmModel> models;  // in catalogue order; at least one is expected
    std::optional<std::string> defaultId;
    std::vector<RetiredLocalLlm> retired;
    std::vector<std::int64_t> idleOptions;         // idle minutes offered for the local language-model server
    std::vector<std::int64_t> whisperIdleOptions;  // idle minutes offered for the local whisper server

    // From the object "localLlm" of the shared data. Never fails: a member that is missing or of another shape
    // takes its empty value, and entries that name no model are skipped.
    explicit LocalLlmCatalog(const SharedData& shared);

    // These models and idle choices, no default and nothing retired.
    LocalLlmCatalog(std::vector<LocalLlmModel> models, std::vector<std::int64_t> idleOptions = {},
                    std::vector<std::int64_t> whisperIdleOptions = {});

    // The model that a stored id means: a retired id is replaced (one step) by its replacement; then the model with
    // that id, else the default model, else the first. A catalogue without models answers an empty model (no id,
    // no files, not instruct), which is never installed.
    const LocalLlmModel& model(const std::optional<std::string>& id) const;
};

}  // namespace tolvex
